#pragma once

// The installed application's version: the project version from CMake
// (ORVANTA_VERSION) and a build number that release builds pass in as
// ORVANTA_BUILD_NUMBER.
#ifndef ORVANTA_VERSION
#define ORVANTA_VERSION "0.0.0"
#endif
#ifndef ORVANTA_BUILD_NUMBER
#define ORVANTA_BUILD_NUMBER "1"
#endif

namespace orvanta {

inline constexpr char kAppVersionName[] = ORVANTA_VERSION;
inline constexpr char kAppBuildNumber[] = ORVANTA_BUILD_NUMBER;
// The label as VersionCompare::display writes it, e.g. "1.4.9+149".
inline constexpr char kAppVersion[] = ORVANTA_VERSION "+" ORVANTA_BUILD_NUMBER;

} // namespace orvanta
