/* Screen and pointer probe for the peer benchmark (X11, shared-memory grabs, XTest input).
 *   probe usable STABLE_MS TIMEOUT_MS -- CMD ARGS...   starts CMD; prints "pid PID" and
 *       "usable SECONDS": when the screen first showed a picture (not one colour) that then
 *       stayed unchanged for STABLE_MS; with PROBE_FRAMES set, each change of the screen on
 *       standard error ("frame SECONDS uniform|picture"), and when PROBE_FRAMES names a folder,
 *       each changed screen there as a picture (frame-SECONDS.ppm)
 *   probe latency MOVES X Y DX REGION                 moves the pointer in a zigzag from X,Y (DX
 *       across, 3 px down each move); prints the milliseconds from each move to the first change
 *       of the REGION-sized square around the pointer, one a line
 *   probe drag SECONDS RATE X Y RX RY                 moves the pointer RATE times a second on an
 *       ellipse around X,Y (radii RX, RY) for SECONDS
 *   probe button N down|up                            presses or releases pointer button N
 *   probe gone PID WINDOW TIMEOUT_MS                  after WINDOW is gone, the milliseconds until
 *       process PID ended
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* libXtst, as its manual describes it. */
int XTestFakeMotionEvent(Display *display, int screen, int x, int y, unsigned long delay);
int XTestFakeButtonEvent(Display *display, unsigned int button, Bool is_press, unsigned long delay);

static double now_s(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void sleep_s(double s) {
  struct timespec ts = {(time_t)s, (long)((s - (time_t)s) * 1e9)};
  nanosleep(&ts, NULL);
}

typedef struct {
  XImage *image;
  XShmSegmentInfo shm;
} Grab;

static Display *dpy;
static int screen_w, screen_h;

static void grab_init(Grab *g, int w, int h) {
  g->image = XShmCreateImage(dpy, DefaultVisual(dpy, 0), DefaultDepth(dpy, 0), ZPixmap, NULL, &g->shm, w, h);
  g->shm.shmid = shmget(IPC_PRIVATE, g->image->bytes_per_line * h, IPC_CREAT | 0600);
  g->shm.shmaddr = g->image->data = shmat(g->shm.shmid, NULL, 0);
  g->shm.readOnly = False;
  XShmAttach(dpy, &g->shm);
  XSync(dpy, False);
  shmctl(g->shm.shmid, IPC_RMID, NULL);
}

static uint64_t grab_hash(Grab *g, int x, int y, int *uniform) {
  XShmGetImage(dpy, DefaultRootWindow(dpy), g->image, x, y, AllPlanes);
  const uint32_t *p = (const uint32_t *)g->image->data;
  size_t n = (size_t)g->image->bytes_per_line / 4 * g->image->height;
  uint64_t h = 1469598103934665603ull;
  int same = 1;
  for (size_t i = 0; i < n; ++i) {
    h = (h ^ (p[i] & 0xFFFFFF)) * 1099511628211ull;
    if ((p[i] & 0xFFFFFF) != (p[0] & 0xFFFFFF)) same = 0;
  }
  if (uniform) *uniform = same;
  return h;
}

static void save_frame(Grab *g, const char *folder, double t) {
  char path[4096];
  snprintf(path, sizeof path, "%s/frame-%07.4f.ppm", folder, t);
  FILE *f = fopen(path, "wb");
  if (!f) return;
  int w = g->image->width, h = g->image->height;
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; ++y) {
    const uint32_t *row = (const uint32_t *)(g->image->data + (size_t)y * g->image->bytes_per_line);
    for (int x = 0; x < w; ++x) {
      unsigned char rgb[3] = {(unsigned char)(row[x] >> 16), (unsigned char)(row[x] >> 8), (unsigned char)row[x]};
      fwrite(rgb, 1, 3, f);
    }
  }
  fclose(f);
}

static int usable(int argc, char **argv) {
  double stable = atof(argv[2]) / 1000, timeout = atof(argv[3]) / 1000;
  Grab g;
  grab_init(&g, screen_w, screen_h);
  const char *frames_to = getenv("PROBE_FRAMES");
  const int frames = frames_to != NULL;
  struct stat st;
  const int save = frames && stat(frames_to, &st) == 0 && S_ISDIR(st.st_mode);
  double start = now_s();
  if (frames) fprintf(stderr, "start %.6f\n", start);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  printf("pid %d\n", pid);
  fflush(stdout);
  uint64_t last = 0;
  double since = 0;
  int have = 0;
  while (now_s() - start < timeout) {
    double t = now_s();
    int uniform;
    uint64_t h = grab_hash(&g, 0, 0, &uniform);
    if (frames && h != last) {
      fprintf(stderr, "frame %.4f %s\n", t - start, uniform ? "uniform" : "picture");
      if (save) save_frame(&g, frames_to, t - start);
    }
    if (uniform) {
      last = h;
      have = 0;
    } else if (!have || h != last) {
      last = h;
      since = t;
      have = 1;
    } else if (t - since >= stable) {
      printf("usable %.4f\n", since - start);
      return 0;
    }
    sleep_s(0.002);
  }
  printf("usable timeout\n");
  return 1;
}

static int latency(int argc, char **argv) {
  (void)argc;
  int moves = atoi(argv[2]), x = atoi(argv[3]), y = atoi(argv[4]), dx = atoi(argv[5]), region = atoi(argv[6]);
  Grab g;
  grab_init(&g, region, region);
  for (int i = 0; i < moves; ++i) {
    int px = (i % 2) ? x : x + dx, py = y + 3 * i;
    int gx = px - region / 2, gy = py - region / 2;
    if (gx < 0) gx = 0;
    if (gy < 0) gy = 0;
    if (gx + region > screen_w) gx = screen_w - region;
    if (gy + region > screen_h) gy = screen_h - region;
    uint64_t before = grab_hash(&g, gx, gy, NULL);
    XTestFakeMotionEvent(dpy, 0, px, py, 0);
    XFlush(dpy);
    double t0 = now_s();
    double got = -1;
    while (now_s() - t0 < 0.5) {
      if (grab_hash(&g, gx, gy, NULL) != before) {
        got = now_s() - t0;
        break;
      }
    }
    if (got >= 0) printf("%.3f\n", got * 1000);
    fflush(stdout);
    sleep_s(0.04 + 0.013 * (i % 3));  /* no fixed phase against the program's loop */
  }
  return 0;
}

static int drag(int argc, char **argv) {
  (void)argc;
  double seconds = atof(argv[2]), rate = atof(argv[3]);
  int x = atoi(argv[4]), y = atoi(argv[5]), rx = atoi(argv[6]), ry = atoi(argv[7]);
  double start = now_s();
  for (long i = 0;; ++i) {
    double due = start + i / rate;
    if (due - start >= seconds) break;
    double wait = due - now_s();
    if (wait > 0) sleep_s(wait);
    double a = i * 0.05;
    XTestFakeMotionEvent(dpy, 0, x + (int)lround(rx * cos(a)), y + (int)lround(ry * sin(a)), 0);
    XFlush(dpy);
  }
  return 0;
}

static int button(int argc, char **argv) {
  (void)argc;
  XTestFakeButtonEvent(dpy, atoi(argv[2]), strcmp(argv[3], "down") == 0, 0);
  XSync(dpy, False);
  return 0;
}

static int ignore_errors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static int gone(int argc, char **argv) {
  (void)argc;
  pid_t pid = atoi(argv[2]);
  Window w = strtoul(argv[3], NULL, 0);
  double timeout = atof(argv[4]) / 1000, start = now_s();
  XSetErrorHandler(ignore_errors);
  double away = -1;
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", pid);
  while (now_s() - start < timeout) {
    FILE *f = fopen(path, "r");
    char state = 'Z';
    if (f) {
      int dummy;
      char comm[256];
      if (fscanf(f, "%d %255s %c", &dummy, comm, &state) != 3) state = 'Z';
      fclose(f);
    }
    double t = now_s();
    if (state == 'Z') {
      printf("%.1f\n", away < 0 ? 0.0 : (t - away) * 1000);
      return 0;
    }
    if (away < 0) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) away = t;
    }
    sleep_s(0.001);
  }
  printf("timeout\n");
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "probe: no display\n");
    return 2;
  }
  screen_w = DisplayWidth(dpy, 0);
  screen_h = DisplayHeight(dpy, 0);
  if (!strcmp(argv[1], "usable") && argc > 5) return usable(argc, argv);
  if (!strcmp(argv[1], "latency") && argc > 6) return latency(argc, argv);
  if (!strcmp(argv[1], "drag") && argc > 7) return drag(argc, argv);
  if (!strcmp(argv[1], "button") && argc > 3) return button(argc, argv);
  if (!strcmp(argv[1], "gone") && argc > 4) return gone(argc, argv);
  fprintf(stderr, "probe: unknown command\n");
  return 2;
}
