// A CUPS module as another build would leave it: its interface number is not the program's.
#include "printing/PrintWork.h"

#include <QtGlobal>
#include <cstdlib>

extern "C" Q_DECL_EXPORT int kyusei_print_work_interface() noexcept
{
    return PrintWorkInterface + 1;
}

// A program that called this would be reading what it passes as its own.
extern "C" Q_DECL_EXPORT void kyusei_print_work(const PrintWorkLink*) noexcept
{
    std::abort();
}
