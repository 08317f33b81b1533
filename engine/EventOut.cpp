#include "EventOut.h"

EventOut::EventOut() { setType(std::string(OUT_EVENT)); }
