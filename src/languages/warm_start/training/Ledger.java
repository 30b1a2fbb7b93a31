/*
 * Training sample for the prediction caches: the everyday shapes of Java
 * code, written for this purpose.
 */
package org.example.ledger;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.Serializable;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.*;
import java.util.concurrent.ConcurrentHashMap;
import java.util.function.Function;
import java.util.function.Predicate;
import java.util.stream.Collectors;

import static java.util.Objects.requireNonNull;

/**
 * Keeps accounts and the transfers between them.
 *
 * @param <K> the key of an account
 */
public class Ledger<K extends Comparable<K>> implements Iterable<Ledger.Entry<K>>, Serializable {
    private static final long serialVersionUID = 1L;
    public static final int MAX_ENTRIES = 1 << 20;
    private static final String SEPARATOR = ";";

    private final Map<K, Long> balances = new ConcurrentHashMap<>();
    private final List<Entry<K>> entries = new ArrayList<>();
    private transient volatile int modifications;
    protected String name;

    public Ledger(String name) {
        this.name = requireNonNull(name, "name");
    }

    public Ledger() {
        this("ledger");
    }

    /** One booked transfer. */
    public static final class Entry<K> {
        private final K from;
        private final K to;
        private final long amount;

        Entry(K from, K to, long amount) {
            this.from = from;
            this.to = to;
            this.amount = amount;
        }

        public K from() { return from; }

        public K to() { return to; }

        public long amount() { return amount; }

        @Override
        public boolean equals(Object o) {
            if (this == o) return true;
            if (!(o instanceof Entry)) return false;
            Entry<?> other = (Entry<?>) o;
            return amount == other.amount && Objects.equals(from, other.from) && Objects.equals(to, other.to);
        }

        @Override
        public int hashCode() {
            return Objects.hash(from, to, amount);
        }

        @Override
        public String toString() {
            return "Entry{" + from + " -> " + to + ": " + amount + "}";
        }
    }

    public enum Kind {
        CREDIT("+"), DEBIT("-");

        private final String sign;

        Kind(String sign) {
            this.sign = sign;
        }

        public String sign() {
            return sign;
        }
    }

    public interface Listener<K> {
        void booked(Entry<K> entry);

        default void failed(String reason) {
            System.err.println(reason);
        }
    }

    private final List<Listener<K>> listeners = new ArrayList<>();

    public void addListener(Listener<K> listener) {
        listeners.add(listener);
    }

    public synchronized boolean transfer(K from, K to, long amount) {
        if (amount <= 0) {
            throw new IllegalArgumentException("amount must be positive: " + amount);
        }
        long available = balances.getOrDefault(from, 0L);
        if (available < amount) {
            for (Listener<K> l : listeners) l.failed("not enough in " + from);
            return false;
        }
        balances.put(from, available - amount);
        balances.merge(to, amount, Long::sum);
        Entry<K> entry = new Entry<>(from, to, amount);
        entries.add(entry);
        modifications++;
        listeners.forEach(l -> l.booked(entry));
        return true;
    }

    public long balance(K account) {
        Long value = balances.get(account);
        return value == null ? 0 : value;
    }

    public void deposit(K account, long amount) {
        balances.compute(account, (k, v) -> v == null ? amount : v + amount);
    }

    public List<Entry<K>> select(Predicate<? super Entry<K>> filter) {
        return entries.stream().filter(filter).collect(Collectors.toList());
    }

    public Map<K, Long> totalsBy(Function<Entry<K>, K> key) {
        Map<K, Long> totals = new TreeMap<>();
        for (Entry<K> e : entries) {
            totals.merge(key.apply(e), e.amount(), Long::sum);
        }
        return totals;
    }

    public Optional<Entry<K>> largest() {
        return entries.stream().max(Comparator.comparingLong(Entry::amount));
    }

    @Override
    public Iterator<Entry<K>> iterator() {
        return new Iterator<>() {
            private int next = 0;
            private final int expected = modifications;

            @Override
            public boolean hasNext() {
                return next < entries.size();
            }

            @Override
            public Entry<K> next() {
                if (expected != modifications) throw new ConcurrentModificationException();
                if (!hasNext()) {
                    throw new NoSuchElementException();
                }
                return entries.get(next++);
            }
        };
    }

    public static Ledger<String> read(Path path) throws IOException {
        Ledger<String> ledger = new Ledger<>(path.getFileName().toString());
        try (BufferedReader reader = Files.newBufferedReader(path, StandardCharsets.UTF_8)) {
            String line;
            int number = 0;
            while ((line = reader.readLine()) != null) {
                number++;
                line = line.trim();
                if (line.isEmpty() || line.startsWith("#")) continue;
                String[] parts = line.split(SEPARATOR);
                if (parts.length != 3) {
                    throw new IOException(String.format("line %d: expected 3 fields, got %d", number, parts.length));
                }
                try {
                    long amount = Long.parseLong(parts[2].trim());
                    ledger.deposit(parts[0], amount);
                    ledger.transfer(parts[0], parts[1], amount);
                } catch (NumberFormatException e) {
                    throw new IOException("line " + number + ": bad amount", e);
                }
            }
        }
        return ledger;
    }

    static int checksum(byte[] data) {
        int sum = 0;
        for (int i = 0; i < data.length; i++) {
            sum = (sum << 5) - sum + (data[i] & 0xff);
            sum ^= sum >>> 16;
        }
        return sum;
    }

    static String describe(Object value) {
        if (value instanceof String s && !s.isEmpty()) {
            return "text " + s.length();
        }
        switch (value == null ? "" : value.getClass().getSimpleName()) {
            case "Integer":
            case "Long":
                return "number";
            case "":
                return "null";
            default:
                break;
        }
        return String.valueOf(value);
    }

    static String level(int score) {
        return switch (score / 10) {
            case 10, 9 -> "A";
            case 8 -> "B";
            case 7 -> {
                String grade = "C";
                yield grade;
            }
            default -> "F";
        };
    }

    public static void main(String[] args) throws Exception {
        Ledger<String> ledger = args.length > 0 ? read(Path.of(args[0])) : new Ledger<>();
        ledger.addListener(entry -> System.out.println("booked " + entry));
        ledger.deposit("alice", 100);
        boolean ok = ledger.transfer("alice", "bob", 40);
        assert ok : "transfer failed";
        int[] counts = new int[4];
        int[][] grid = {{1, 2}, {3, 4}};
        counts[grid[1][0]] += 2;
        long total = 0;
        for (Entry<String> e : ledger) {
            total += e.amount();
        }
        do {
            total /= 2;
        } while (total > 10);
        label:
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; j++) {
                if (i * j == 2) break label;
                if (j > i) continue label;
            }
        }
        char c = args.length > 1 ? args[1].charAt(0) : 'x';
        double ratio = (double) counts[3] / Math.max(1, counts.length) * 1.5e2;
        String summary = ledger.totalsBy(Entry::to).entrySet().stream()
                .map(e -> e.getKey() + "=" + e.getValue())
                .sorted()
                .collect(Collectors.joining(", ", "[", "]"));
        System.out.printf("%s %c %.1f %d%n", summary, c, ratio, total);
        Runnable r = () -> {
            synchronized (ledger) {
                ledger.deposit("carol", 5L);
            }
        };
        Thread t = new Thread(r, "deposit");
        t.start();
        t.join();
    }
}
