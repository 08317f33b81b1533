/*
 * Builds an out event, which carries nothing beyond its type.
 */
#include "EventOut.h"

EventOut::EventOut() { setType(OUT_EVENT); }
