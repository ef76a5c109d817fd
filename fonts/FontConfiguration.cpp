#include "fonts/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontConfigurationReader::FontConfigurationReader()
{
    try {
        reader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Without a thread to spare Qt reads the configuration itself, as it always would.
    }
}

FontConfigurationReader::~FontConfigurationReader()
{
    wait();
}

void FontConfigurationReader::wait()
{
    if (reader.joinable())
        reader.join();
}
