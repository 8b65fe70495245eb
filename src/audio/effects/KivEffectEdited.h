#pragma once

#include "foundation/NotificationCenter.h"

class KivEffect;

// Posted, with the effect as object, after each change the user made to it
// in its editor (a parameter moved, Enabled, a preset loaded): a change of
// the show that holds the effect, which its window marks. Main thread.
inline constexpr const char* kKivEffectEditedNotification = "effectEdited";

inline void postEffectEdited(const KivEffect& effect) {
    NotificationCenter::defaultCenter().post(kKivEffectEditedNotification, &effect);
}
