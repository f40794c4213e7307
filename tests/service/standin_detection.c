/* A stand-in for the detection libraries, as the wrapper tests need it:
 * four of the five first-generation names (IPC_CRClose is missing) and two
 * DTR_* names that count their calls (initialisation also notes the model
 * id it was given). */
#include <stdint.h>

int standin_initialize_calls = 0;
int standin_location_calls = 0;
unsigned long standin_last_model = 0xFFFF;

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
    standin_last_model = model;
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
