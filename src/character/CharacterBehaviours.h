#pragma once

namespace tuvik {

// Registers the character's state behaviours (AnimatorEndEvent, IntParameterRandomSetter,
// InstrumentAnimationEvent) under their class names; call it before loading the character's
// controllers. Calling it again does nothing.
void RegisterCharacterBehaviours();

}  // namespace tuvik
