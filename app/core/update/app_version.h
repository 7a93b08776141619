#pragma once

// The installed application's version: the project version and the build
// number, both set once in the top CMakeLists.txt.
#ifndef ORVANTA_VERSION
#error "ORVANTA_VERSION comes from the build (project VERSION)"
#endif
#ifndef ORVANTA_BUILD_NUMBER
#error "ORVANTA_BUILD_NUMBER comes from the build (cache variable)"
#endif

namespace orvanta {

inline constexpr char kAppVersionName[] = ORVANTA_VERSION;
inline constexpr char kAppBuildNumber[] = ORVANTA_BUILD_NUMBER;
// The label as VersionCompare::display writes it, e.g. "1.4.9+149".
inline constexpr char kAppVersion[] = ORVANTA_VERSION "+" ORVANTA_BUILD_NUMBER;

} // namespace orvanta
