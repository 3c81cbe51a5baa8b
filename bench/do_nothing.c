/* do_nothing.c - the floor of a start: a C program that does nothing. */
int main(void) { return 0; }
