/*
 * Builds a step event, which tells a handler nothing but its type.
 */
#include "EventStep.h"

EventStep::EventStep() { setType(STEP_EVENT); }
