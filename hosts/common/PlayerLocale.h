#pragma once

namespace hosts {

// Takes the player's locale from the environment for everything but numbers, which stay in the
// C locale: libraries that read outside text (libplist's reals, GLib's printf of floats) follow
// LC_NUMERIC, and a decimal comma would read "0.9" as 0. Both hosts call this before any
// library starts, so the headless host reads what the window reads.
void adoptPlayerLocale();

}  // namespace hosts
