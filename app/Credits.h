// Credits: the program's title and credit lines, for the splash, the about box
// and the printed report.
#pragma once

namespace vorn::Credits {

inline constexpr const char* Title = "Tavernel (VORN)";
inline constexpr const char* Questionnaire = "Questionnaire by its research authors";
inline constexpr const char* Author = "Software by the VORN developers";
inline constexpr const char* Sponsors =
    "Made possible by the hearing-aid clinics and the research programmes that supported this work.";
inline constexpr const char* Rights = "Copyright (c) 2026 the VORN developers. All rights reserved.";

}  // namespace vorn::Credits
