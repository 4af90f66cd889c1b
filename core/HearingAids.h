// The words for a record's hearing aids that the data-entry page offers and
// the report prints: the aid types and the features, with the flag of each.
#pragma once

#include <cstdint>

#include "core/ClientRecord.h"

namespace vorn {

// An ear's aid type as the record keeps it (0..4).
inline constexpr const char* HearingAidTypes[] = {"None", "CIC", "ITE", "ITC", "BTE"};
inline constexpr int HearingAidTypeCount = 5;

struct THearingAidFeature {
  const char* Caption;
  std::int32_t TClientRecord::*Flag;
};

// In the order of the data-entry page and of the report's feature list. The
// last, "Other", goes with the record's OtherText.
inline constexpr THearingAidFeature HearingAidFeatures[] = {
    {"Directional Mic", &TClientRecord::DirectMic},
    {"Multi-program", &TClientRecord::MultiProgram},
    {"Multi-channel", &TClientRecord::MultiChannel},
    {"T-Coil", &TClientRecord::TCoil},
    {"Remote Control", &TClientRecord::RemoteControl},
    {"Multiple Mic", &TClientRecord::MultipleMic},
    {"Peak Clipping", &TClientRecord::PeakClip},
    {"Compression Limiting", &TClientRecord::CompLimit},
    {"TILL", &TClientRecord::TILL},
    {"WDRC", &TClientRecord::WDRC},
    {"BILL", &TClientRecord::BILL},
    {"Other", &TClientRecord::Other},
};
inline constexpr int HearingAidFeatureCount = 12;
static_assert(sizeof HearingAidFeatures / sizeof HearingAidFeatures[0] == HearingAidFeatureCount);
static_assert(sizeof HearingAidTypes / sizeof HearingAidTypes[0] == HearingAidTypeCount);

}  // namespace vorn
