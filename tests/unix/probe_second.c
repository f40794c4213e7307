/* Answers 2 to the shared name and 22 to its own. */
int kv_probe_owner(void) { return 2; }
int kv_probe_second_only(void) { return 22; }
