// A game writer's own event name, whose kind could disagree with its string: the engine makes
// its seven names itself, so this must not compile.
#include <kestrin/Event.h>

int forgedKind() { return EventName("score", 7).getKind(); }
