#pragma once

#include <thread>

// Has fontconfig read its configuration and its caches of the installed fonts on a thread of its
// own while Qt opens the display: the two longest steps before the first window need nothing of
// each other, and on X the display alone takes as long as fontconfig does. Fontconfig keeps one
// configuration for the whole process, which Qt then finds read.
class FontConfigurationReader
{
public:
    FontConfigurationReader();
    ~FontConfigurationReader();
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;

    // Returns once the configuration is read, before Qt first asks fontconfig for a font.
    void wait();

private:
    std::thread reader;
};
