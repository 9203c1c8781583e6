/*
 * Ties each behaviour type to the string that BehaviourRegistry knows it by; a further behaviour
 * for the character needs its own line here.
 */
#include "character/CharacterBehaviours.h"

#include "character/AnimatorEndEvent.h"
#include "character/InstrumentAnimationEvent.h"
#include "character/IntParameterRandomSetter.h"

namespace tuvik {

void RegisterCharacterBehaviours() {
    BehaviourRegistry::Register<AnimatorEndEvent>("AnimatorEndEvent");
    BehaviourRegistry::Register<IntParameterRandomSetter>("IntParameterRandomSetter");
    BehaviourRegistry::Register<InstrumentAnimationEvent>("InstrumentAnimationEvent");
}

}  // namespace tuvik
