// Training sample for the prediction caches: records, sealed types,
// generics, annotations and nested classes, written for this purpose.
package org.example.shapes;

import java.lang.annotation.ElementType;
import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import java.lang.annotation.Target;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.BiFunction;
import java.util.function.Supplier;

@Retention(RetentionPolicy.RUNTIME)
@Target({ElementType.TYPE, ElementType.METHOD})
@interface Exported {
    String value() default "";

    int version() default 1;
}

sealed interface Shape permits Circle, Rect, Shape.Empty {
    double area();

    default String label() {
        return getClass().getSimpleName() + "(" + area() + ")";
    }

    final class Empty implements Shape {
        @Override
        public double area() {
            return 0;
        }
    }
}

record Circle(double radius) implements Shape {
    Circle {
        if (radius < 0) throw new IllegalArgumentException("radius");
    }

    @Override
    public double area() {
        return Math.PI * radius * radius;
    }
}

record Rect(double width, double height) implements Shape {
    static Rect square(double side) {
        return new Rect(side, side);
    }

    public double area() {
        return width * height;
    }
}

@Exported(value = "shapes", version = 2)
public abstract class Shapes<T extends Shape> {
    @SuppressWarnings("unchecked")
    private final List<T> items = (List<T>) new ArrayList<Shape>();
    private static final Map<String, Supplier<? extends Shape>> FACTORIES = new HashMap<>();

    static {
        FACTORIES.put("circle", () -> new Circle(1));
        FACTORIES.put("square", () -> Rect.square(1));
        FACTORIES.put("empty", Shape.Empty::new);
    }

    protected abstract boolean accepts(Shape shape);

    public final void add(T shape) {
        if (accepts(shape)) {
            items.add(shape);
        } else if (shape == null) {
            throw new NullPointerException();
        } else {
            System.err.println("rejected " + shape.label());
        }
    }

    public List<T> items() {
        return Collections.unmodifiableList(items);
    }

    public double totalArea() {
        double sum = 0;
        for (T item : items) sum += item.area();
        return sum;
    }

    public <R> R fold(R initial, BiFunction<R, ? super T, R> step) {
        R acc = initial;
        for (final T item : items) {
            acc = step.apply(acc, item);
        }
        return acc;
    }

    public static Shape make(String kind) {
        Supplier<? extends Shape> factory = FACTORIES.get(kind);
        if (factory == null) {
            return new Shape.Empty();
        }
        return factory.get();
    }

    static double perimeter(Shape shape) {
        if (shape instanceof Circle c) {
            return 2 * Math.PI * c.radius();
        } else if (shape instanceof Rect r) {
            return 2 * (r.width() + r.height());
        }
        return 0;
    }

    @Exported
    public static Shapes<Shape> any() {
        return new Shapes<>() {
            @Override
            protected boolean accepts(Shape shape) {
                return shape != null && shape.area() >= 0;
            }
        };
    }

    static class Counter {
        private int value;
        private final Object lock = new Object();

        int incrementAndGet() {
            synchronized (lock) {
                return ++value;
            }
        }

        int reset() {
            int old = value;
            value = 0;
            return old;
        }
    }

    static <E extends Comparable<? super E>> E max(List<? extends E> list) {
        E best = null;
        for (E e : list) {
            if (best == null || e.compareTo(best) > 0) best = e;
        }
        return best;
    }

    static long fibonacci(int n) {
        long a = 0, b = 1;
        for (int i = 0; i < n; i++) {
            long next = a + b;
            a = b;
            b = next;
        }
        return a;
    }

    static int search(int[] sorted, int key) {
        int low = 0, high = sorted.length - 1;
        while (low <= high) {
            int mid = (low + high) >>> 1;
            if (sorted[mid] < key) low = mid + 1;
            else if (sorted[mid] > key) high = mid - 1;
            else return mid;
        }
        return -(low + 1);
    }

    private static String text = """
            Shapes:
              circle, square
            """;

    public static void main(String... args) throws InterruptedException {
        Shapes<Shape> all = any();
        for (String kind : new String[] {"circle", "square", "empty"}) {
            all.add(make(kind));
        }
        Counter counter = new Counter();
        var names = new ArrayList<String>();
        all.items().forEach(s -> names.add(s.label() + "#" + counter.incrementAndGet()));
        System.out.println(String.join(", ", names) + text);
        System.out.println(all.fold(0.0, (acc, s) -> acc + perimeter(s)));
        System.out.println(fibonacci(30) + search(new int[] {1, 3, 5}, 3));
        Object o = max(List.of(3, 9, 4));
        int x = o instanceof Integer i ? i : -1;
        x = x > 5 ? x << 1 : x >> 1;
        x |= 0x10;
        x &= ~0x1;
        boolean flag = !(x == 0) && (x % 3 != 0 || x < 100);
        if (flag) {
            try {
                Thread.sleep(1);
            } catch (InterruptedException | IllegalStateException e) {
                Thread.currentThread().interrupt();
                throw e;
            } finally {
                counter.reset();
            }
        }
    }
}
