// Nothing to run: the link of a library's every object against only its own link line is
// the check.
int main() { return 0; }
