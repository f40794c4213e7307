/* A stand-in for the detection libraries, as the wrapper tests need it:
 * four of the five first-generation names (IPC_CRClose is missing) and two
 * DTR_* names that count their calls. */
#include <stdint.h>

int standin_initialize_calls = 0;
int standin_location_calls = 0;

uint16_t IPC_GetVersion(void) { return 1074; }
uint16_t IPC_SKInit(int type, uint8_t bits, void *location, void **out) {
    (void)type, (void)bits, (void)location;
    *out = (void *)0x1234;
    return 0;
}
uint16_t IPC_SKClose(void *object) { return object ? 0 : 5; }
uint16_t IPC_CRInit(long a, long b, long c, double d, double e, void **out) {
    (void)a, (void)b, (void)c, (void)d, (void)e;
    *out = 0;
    return 0;
}
uint16_t DTR_Initialize(uint16_t *cc, unsigned long model) {
    (void)model;
    ++standin_initialize_calls;
    *cc = 0;
    return 0;
}
uint16_t DTR_GetDocumentLocation(uint16_t *cc, void *request, void *gamma) {
    (void)request, (void)gamma;
    ++standin_location_calls;
    *cc = 0;
    return 0;
}
