// The floor of start-up: a program that does nothing but put the terminal
// in raw mode and write a screen's bytes (read from the file it is given)
// in one write, then waits to be ended. Linked statically like the
// programs; floor_bench times it beside the shell.
//
//   screen_floor BYTES-FILE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char bytes[1 << 20];
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, bytes, sizeof bytes);
  close(fd);
  if (n <= 0) return 1;
  termios raw{};
  if (tcgetattr(STDIN_FILENO, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  if (write(STDOUT_FILENO, bytes, static_cast<size_t>(n)) != n) return 1;
  pause();
  return 0;
}
