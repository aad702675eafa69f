#pragma once
// The program's own addresses and the holder of its rights, kept in one place.
// The addresses are placeholders under example.org, a domain reserved for
// examples: put the project's real web page and mail address here before a
// release. The About dialog shows both, the licence names the web page.

namespace sorvane {

inline constexpr char projectWebPage[] = "https://sorvane.example.org/";
inline constexpr char projectMailAddress[] = "sorvane@example.org";
inline constexpr char projectRightsHolder[] = "The Sorvane authors";
inline constexpr int projectCopyrightYear = 2026;

}  // namespace sorvane
