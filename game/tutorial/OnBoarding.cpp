// PLACEHOLDER: replaced by the real tutorial in this change.
#include "game/tutorial/OnBoarding.h"

engine::Event<> OnBoarding::OnBoardingCompleted;
void OnBoarding::OnEnable() {}
void OnBoarding::OnDisable() {}
void OnBoarding::Start() {}
void OnBoarding::OnClickMoveNext(choices) {}
engine::Routine OnBoarding::TapStep() { co_return; }
