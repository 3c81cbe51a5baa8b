// placeholder until the runtime services land
#include "quorvel/system.h"
#include "platform/platform.h"
#include <stdlib.h>
extern "C" {
int SYExitStatus = 1;
int16_t SYExitPhase = 0;
int SYExit(int status) { if (SYExitPhase) return SYExitPhase; if (status < 0) status = 1; SYExitStatus = status; exit(status); }
void *SYMalloc(size_t size) { return PL.allocate(size); }
void SYFree(void *block) { if (block) PL.release(block); }
void *SYMallocChecked(size_t size, const char *) { void *p = PL.allocate(size); if (!p) SYExit(1); return p; }
}
