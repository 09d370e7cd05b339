// The set-up dialog's questions as files answer them: each prompt once (the
// dialog asks with these), and for each the key of a settings file and the
// values it takes there.
#pragma once

#include <span>
#include <string_view>

#include "app/setup_questions.h"

namespace wx {

inline constexpr std::string_view kPromptTestRun = "Testlauf mit generierten Daten(n):";
inline constexpr std::string_view kPromptPort = "Dateneingang COMn: n=1,2,3    (1):";
inline constexpr std::string_view kPromptConfig = "Konfigurationsdatei *.cfg   (*=1):";
inline constexpr std::string_view kPromptMinutes = "Mittelzeit in Minuten    (4 Minuten)  :";
inline constexpr std::string_view kPromptBalance = "Bilanz darstellen?           j/n (j)  :";
inline constexpr std::string_view kPromptWindSpeed = "Windgeschwindigkeit messen?  j/n (j)  :";
inline constexpr std::string_view kPromptAnemometer = "Anemometer 0,1,2 (0)    :";
inline constexpr std::string_view kPromptWindDirection = "Windrichtung        messen?  j/n (j)  :";
inline constexpr std::string_view kPromptHeight = "H\x94he \x81" "ber NN zur Druckreduktion (460m):";
inline constexpr std::string_view kPromptDataFile = "Datei Speicherung (JJMMTTSS.dat)n=nein:";
inline constexpr std::string_view kPromptRamDrive = "bei N Sicherheitsspeicherung     (j)  :";
inline constexpr std::string_view kPromptLink = "Telemetrie (t) oder Kabel (k)    (t)  :";

// In the dialog's order.
std::span<const SetupQuestion> setupQuestions();

}  // namespace wx
