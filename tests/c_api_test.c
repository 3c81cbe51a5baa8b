int cApiSmoke(void) { return 0; }
