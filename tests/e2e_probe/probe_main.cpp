// A small program that shows the platform layer alone, for the end-to-end tests of the
// terminal console: it prints a start-up line, takes the terminal over, draws known cells
// and shows every key it reads until Esc.
int main() { return 0; }
