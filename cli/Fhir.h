// vorn-cli fhir: patient files as one FHIR R4 Bundle, for a clinic's record
// system: the questionnaire itself, and per file the patient, the answers and
// the five scores, each resource with an id that the file's bytes decide.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/ClientRecord.h"

namespace vorn {

// Under the https address that the project's AppStream id org.vorn.vorn names.
inline constexpr const char* FhirBase = "https://vorn.org/fhir";
inline constexpr const char* FhirQuestionnaireUrl = "https://vorn.org/fhir/Questionnaire/tavernel";
inline constexpr const char* FhirAnswerSystem = "https://vorn.org/fhir/CodeSystem/answer";
inline constexpr const char* FhirScoreSystem = "https://vorn.org/fhir/CodeSystem/score";
inline constexpr const char* FhirPatientIdSystem = "https://vorn.org/fhir/patient-id";
inline constexpr const char* FhirPseudonymSystem = "https://vorn.org/fhir/pseudonym";

struct FhirOptions {
  std::optional<std::string> KeyFile;     // --anonymise: pseudonyms under the key in this file
  std::string Output;                     // empty: standard output
  std::optional<std::int64_t> Timestamp;  // SOURCE_DATE_EPOCH: Bundle.timestamp; none without it
};

// One patient file as the bundle takes it: its record as read (not scored)
// and what stands for the patient.
struct FhirPatientFile {
  TClientRecord Record;
  std::optional<std::string> Pseudonym;  // with --anonymise, in place of names, ID and birth date
  std::string IdSeed;                    // decides the ids of the file's resources
};

// The whole bundle as JSON text, each file scored afresh.
std::string FhirBundle(const std::vector<FhirPatientFile>& files, std::optional<std::int64_t> timestamp);

// Returns the exit code: 0; 1 when a file could not be read (nothing is then
// written) or the bundle not written; 2 when the output is refused.
int RunFhir(const FhirOptions& options, const std::vector<std::string>& files, std::FILE* out, std::FILE* err);

}  // namespace vorn
