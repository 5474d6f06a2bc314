/*
 * Copies the choices for one voice conversation out of the settings, so later changes to the
 * settings do not alter it.
 */
#include "ZeltCore/agent/RealtimeConfig.hpp"

#include "ZeltCore/store/Settings.hpp"

namespace zelt {

RealtimeConfig RealtimeConfig::from(const Settings& settings) {
    return {.model = settings.realtimeModel,
            .voice = settings.realtimeVoice,
            .transcriptionModel = settings.transcriptionModel,
            .pushToTalk = settings.pushToTalk};
}

}  // namespace zelt
