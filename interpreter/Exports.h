// Exports.h - the seven C functions of a command-interpreter plug-in, as a
// frontend sees them.
//
// Entry points: int_init, int_write, int_read, int_fini,
//               int_power_saving_mode, function_s_0, function_s_1
#ifndef KV_INTERPRETER_EXPORTS_H
#define KV_INTERPRETER_EXPORTS_H

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A device callback: fills or sends the buffer, non-zero on success. */
typedef int (*kvci_callback)(uint8_t *buffer, uint32_t length);

bool int_init(void *ignored, kvci_callback readCallback, kvci_callback writeCallback);
int int_write(uint8_t *buffer, uint32_t length);
int int_read(uint8_t *buffer, uint32_t length);
void int_fini(void);
void int_power_saving_mode(void);
int function_s_0(void);
void function_s_1(void);

#ifdef __cplusplus
}
#endif

#endif
