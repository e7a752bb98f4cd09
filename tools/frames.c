/* Prints the wall-clock time (seconds since the epoch) of every frame an X
 * window shows, as the display server sees it: each time something is drawn
 * into the window after the last report. The processor-time tool uses it to
 * tell a game at rest from one still drawing, and to count frames.
 *   frames WINDOW_ID
 * Ends when the window goes away or the display does. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: frames WINDOW_ID\n");
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "frames: no display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "frames: the display cannot report drawing\n");
        return 1;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    XSelectInput(display, window, StructureNotifyMask);
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == DestroyNotify) break;
        if (event.type != damageEvent + XDamageNotify) continue;
        /* Taken whole: the next drawing reports again. */
        XDamageSubtract(display, damage, None, None);
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        printf("%lld.%06ld\n", (long long)now.tv_sec, now.tv_nsec / 1000);
        fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
