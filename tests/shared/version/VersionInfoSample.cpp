// A program file for the version-info reader's tests; it is read, never run.
int main() {
  return 0;
}
