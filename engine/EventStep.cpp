#include "EventStep.h"

EventStep::EventStep() { setType(std::string(STEP_EVENT)); }
