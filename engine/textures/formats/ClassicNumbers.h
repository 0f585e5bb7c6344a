#pragma once

#include <locale.h>

namespace engine {

// Holds the C locale on this thread for as long as it lives. libplist reads an XML list's
// reals with strtod, which follows LC_NUMERIC: under a decimal-comma locale "0.9" would read
// as 0. Only this thread changes, so loader threads and the main thread need not agree.
class ClassicNumbers {
public:
    ClassicNumbers() {
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
        if (classic != locale_t(0)) previous_ = uselocale(classic);
    }
    ~ClassicNumbers() {
        if (previous_ != locale_t(0)) uselocale(previous_);
    }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    locale_t previous_ = locale_t(0);
};

}  // namespace engine
