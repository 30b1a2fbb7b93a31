/*
 * A fixed-size ring buffer of integers with a small driver that reads
 * numbers from standard input and prints a moving average.
 */
#include <stdio.h>
#include <stdlib.h>

#define CAPACITY 8

struct ring {
    int items[CAPACITY];
    size_t head;
    size_t count;
};

static void ring_push(struct ring *r, int value)
{
    size_t tail = (r->head + r->count) % CAPACITY;
    r->items[tail] = value;
    if (r->count < CAPACITY) {
        r->count++;
    } else {
        r->head = (r->head + 1) % CAPACITY;
    }
}

static double ring_average(const struct ring *r)
{
    long sum = 0;

    if (r->count == 0) {
        return 0.0;
    }
    for (size_t i = 0; i < r->count; i++) {
        sum += r->items[(r->head + i) % CAPACITY];
    }
    return (double)sum / (double)r->count;
}

int main(int argc, char **argv)
{
    struct ring window = {0};
    int value;
    int verbose = argc > 1 && argv[1][0] == '-' && argv[1][1] == 'v';

    while (scanf("%d", &value) == 1) {
        ring_push(&window, value);
        if (verbose || window.count == CAPACITY) {
            printf("%d -> %.2f\n", value, ring_average(&window));
        }
    }
    return EXIT_SUCCESS;
}
