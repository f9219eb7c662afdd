// Crashes in the way its second argument names, with the crash capture writing into the folder
// its first argument names: "null" (a write through a null pointer), "abort", "throw" (an
// exception nobody catches).
#include "platform/linux/CrashCapture.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

[[gnu::noinline]] void writeThrough(volatile int* target) {
    *target = 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    if (!CrashCapture::install(QString::fromLocal8Bit(argv[1]),
                               {"1.2", "45", "Test OS 1", "Test Board"})) {
        return 3;
    }
    if (std::strcmp(argv[2], "null") == 0) {
        writeThrough(nullptr);
    } else if (std::strcmp(argv[2], "abort") == 0) {
        std::abort();
    } else if (std::strcmp(argv[2], "throw") == 0) {
        throw std::runtime_error("private text of the user");
    }
    return 0;
}
