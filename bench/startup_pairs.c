/* startup_pairs.c - measures what one start of a program costs against
 * another, started the same way, as pairs run one after the other.
 *
 *   startup_pairs [-n PAIRS] [-w WARMUP] [-g GOAL] A B [ARGUMENT...]
 *
 * Each pair starts A, then B, with the same arguments, the same
 * environment, standard input from /dev/null and standard output and error
 * to /dev/null, by posix_spawn and waitpid; a start is timed from before
 * the spawn to the end of the wait.  Both must exit with status 0.  Prints
 * the median time of each, and the median of the per-pair ratios A/B with a
 * 95% confidence interval from the order statistics, so that slow drift of
 * the machine (frequency, other load) cancels out within each pair.  With
 * -g, also says whether the median ratio is at most GOAL; the exit status
 * never depends on it.
 */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <math.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Seconds one start of argv[0] takes; negative when it cannot be started
 * or does not exit with status 0. */
static double timeOneStart(char **argv, const posix_spawn_file_actions_t *actions) {
  pid_t child;
  int status;
  double start = now();
  if (posix_spawn(&child, argv[0], actions, NULL, argv, environ) != 0)
    return -1;
  if (waitpid(child, &status, 0) != child)
    return -1;
  double elapsed = now() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

static int ascending(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

/* Sorts values and gives the element at fraction q (0..1) of the way. */
static double quantile(double *values, int n, double q) {
  qsort(values, (size_t)n, sizeof *values, ascending);
  int i = (int)(q * (n - 1) + 0.5);
  return values[i < 0 ? 0 : i >= n ? n - 1 : i];
}

static int usage(void) {
  fputs("usage: startup_pairs [-n PAIRS] [-w WARMUP] [-g GOAL] A B [ARGUMENT...]\n",
        stderr);
  return 2;
}

int main(int argc, char **argv) {
  int pairs = 1001, warmup = 50;
  double goal = 0;
  int opt;
  while ((opt = getopt(argc, argv, "+n:w:g:")) != -1) {
    if (opt == 'n')
      pairs = atoi(optarg);
    else if (opt == 'w')
      warmup = atoi(optarg);
    else if (opt == 'g')
      goal = atof(optarg);
    else
      return usage();
  }
  if (argc - optind < 2 || pairs < 1 || warmup < 0)
    return usage();

  /* Both programs get the same vector but for its first entry. */
  int extra = argc - optind - 2;
  char **argvA = calloc((size_t)extra + 2, sizeof *argvA);
  char **argvB = calloc((size_t)extra + 2, sizeof *argvB);
  double *timesA = calloc((size_t)pairs, sizeof *timesA);
  double *timesB = calloc((size_t)pairs, sizeof *timesB);
  double *ratios = calloc((size_t)pairs, sizeof *ratios);
  if (!argvA || !argvB || !timesA || !timesB || !ratios)
    return fputs("startup_pairs: out of memory\n", stderr), 1;
  argvA[0] = argv[optind];
  argvB[0] = argv[optind + 1];
  for (int i = 0; i < extra; i++)
    argvA[i + 1] = argvB[i + 1] = argv[optind + 2 + i];

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  /* Warm the page cache and the kernel's lookup caches for both. */
  for (int i = 0; i < warmup; i++)
    if (timeOneStart(argvA, &actions) < 0 || timeOneStart(argvB, &actions) < 0)
      return fprintf(stderr, "startup_pairs: %s or %s did not run and exit 0\n",
                     argvA[0], argvB[0]), 1;
  for (int i = 0; i < pairs; i++) {
    timesA[i] = timeOneStart(argvA, &actions);
    timesB[i] = timeOneStart(argvB, &actions);
    if (timesA[i] < 0 || timesB[i] < 0)
      return fprintf(stderr, "startup_pairs: %s or %s did not run and exit 0\n",
                     argvA[0], argvB[0]), 1;
    ratios[i] = timesA[i] / timesB[i];
  }

  /* The ranks that bound a 95% interval for the median of n values. */
  double half = 0.98 * sqrt((double)pairs);
  int low = (int)floor(pairs / 2.0 - half), high = (int)ceil(pairs / 2.0 + half);
  if (low < 0)
    low = 0;
  if (high > pairs - 1)
    high = pairs - 1;

  double medianA = quantile(timesA, pairs, 0.5);
  double medianB = quantile(timesB, pairs, 0.5);
  double medianRatio = quantile(ratios, pairs, 0.5);
  printf("pairs              %d (after %d warm-up pairs)\n", pairs, warmup);
  printf("A                  %s\n", argvA[0]);
  printf("B                  %s\n", argvB[0]);
  printf("median A           %.1f us\n", medianA * 1e6);
  printf("median B           %.1f us\n", medianB * 1e6);
  printf("median ratio A/B   %.3f  (95%% interval %.3f .. %.3f; "
         "10th %.3f, 90th %.3f percentile)\n",
         medianRatio, ratios[low], ratios[high], quantile(ratios, pairs, 0.1),
         quantile(ratios, pairs, 0.9));
  if (goal > 0)
    printf("goal A/B <= %.2f   %s\n", goal, medianRatio <= goal ? "met" : "NOT met");
  return 0;
}
