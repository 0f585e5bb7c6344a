/*
 * Holds the application's id, display name and program name as compile-time constants.
 */
#pragma once

namespace platform {

inline constexpr const char* kApplicationId = "com.mivoquilan.DressUp";
inline constexpr const char* kDisplayName = "Dress Up";
inline constexpr const char* kProgramName = "dressup";

}  // namespace platform
