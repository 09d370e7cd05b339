/* The floor for reading the station at its own pace: a reader that does
 * nothing but take value sets off the line, woken once per set (VMIN = 14),
 * as bench/real_pace.sh runs it beside wx42. Reads until SIGTERM, then prints
 * the number of value sets it took.
 *
 *   wx_set_reader DEVICE
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static volatile sig_atomic_t stop;

static void onTerm(int sig) {
  (void)sig;
  stop = 1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DEVICE\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY | O_NOCTTY | O_CLOEXEC);
  struct termios t;
  if (fd < 0 || tcgetattr(fd, &t) != 0) {
    fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  cfmakeraw(&t);
  t.c_cflag |= CREAD | CLOCAL;
  cfsetispeed(&t, B2400);
  t.c_cc[VMIN] = 14;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0 || tcflush(fd, TCIFLUSH) != 0) {
    fprintf(stderr, "%s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  /* Without SA_RESTART, so the read ends at the signal. */
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = onTerm;
  sigaction(SIGTERM, &sa, NULL);

  unsigned char buffer[256];
  long bytes = 0;
  while (!stop) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes += n;
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  printf("%ld\n", bytes / 14);
  return 0;
}
