// A CUPS module as another build would leave it: its interface number is not the program's,
// or, built with KYUSEI_BEFORE_THE_NUMBER, it has none at all.
#include "printing/PrintWork.h"

#include <QtGlobal>
#include <cstdlib>

#ifndef KYUSEI_BEFORE_THE_NUMBER
extern "C" Q_DECL_EXPORT int kyusei_print_work_interface() noexcept
{
    return PrintWorkInterface + 1;
}
#endif

// A program that called this would be reading what it passes as its own.
extern "C" Q_DECL_EXPORT void kyusei_print_work(const PrintWorkLink*) noexcept
{
    std::abort();
}
