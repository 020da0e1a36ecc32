#pragma once
// Application identity, fixed at build time.
namespace pelmora {

inline constexpr const char* kProductName = "Pelmora";
inline constexpr const char* kVersion = PELMORA_VERSION;
inline constexpr const char* kBundleIdentifier = "com.pelmora.pelmora";
inline constexpr const char* kDescription = "A macOS cleanup utility";

#ifdef PELMORA_DEV_BUILD
inline constexpr bool kDevBuild = true;
#else
inline constexpr bool kDevBuild = false;
#endif

}  // namespace pelmora
