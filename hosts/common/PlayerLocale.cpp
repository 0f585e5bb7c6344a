/*
 * Applies the environment's locale, then overrides its numeric part; the order matters.
 */
#include "hosts/common/PlayerLocale.h"

#include <clocale>

namespace hosts {

void adoptPlayerLocale() {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace hosts
