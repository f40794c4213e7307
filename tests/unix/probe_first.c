/* Two test libraries export the same name with different answers, to show
 * which one the program's global scope resolves it to. */
int kv_probe_owner(void) { return 1; }
int kv_probe_first_only(void) { return 11; }
