// Training sample for the prediction caches: library-style generic code with
// variance, where-clauses, delegation, operators and value classes, written
// for this purpose.
@file:JvmName("CollectionsKit")
@file:OptIn(ExperimentalContracts::class)

package org.example.collections

import kotlin.contracts.ExperimentalContracts
import kotlin.contracts.InvocationKind
import kotlin.contracts.contract
import kotlin.properties.Delegates
import kotlin.properties.ReadOnlyProperty
import kotlin.properties.ReadWriteProperty
import kotlin.reflect.KProperty

interface Source<out T> {
  fun next(): T?
}

interface Sink<in T> {
  fun accept(value: T): Boolean
}

interface Transformer<in I, out O> : (I) -> O

class ListSource<out T>(private val items: List<T>) : Source<T> {
  private var index = 0

  override fun next(): T? = if (index < items.size) items[index++] else null
}

class CollectingSink<T>(private val limit: Int = Int.MAX_VALUE) : Sink<T> {
  private val _items = ArrayList<T>()
  val items: List<T>
    get() = _items

  override fun accept(value: T): Boolean {
    if (_items.size >= limit) return false
    _items += value
    return true
  }
}

fun <T> Source<T>.drainTo(sink: Sink<T>): Int {
  var count = 0
  while (true) {
    val value = next() ?: break
    if (!sink.accept(value)) break
    count++
  }
  return count
}

fun <T, R> Source<T>.map(transform: (T) -> R): Source<R> =
    object : Source<R> {
      override fun next(): R? = this@map.next()?.let(transform)
    }

fun <T> Source<T>.filter(predicate: (T) -> Boolean): Source<T> =
    object : Source<T> {
      override fun next(): T? {
        while (true) {
          val value = this@filter.next() ?: return null
          if (predicate(value)) return value
        }
      }
    }

fun <T> copy(from: Array<out T>, to: Array<in T>) {
  require(to.size >= from.size) { "Target of ${to.size} cannot hold ${from.size} items" }
  for (i in from.indices) to[i] = from[i]
}

fun <K, V> Map<out K, V>.invert(): Map<V, List<K>> where V : Any, K : Comparable<K> =
    entries.groupBy({ it.value }, { it.key }).mapValues { (_, keys) -> keys.sorted() }

fun <T> maxOfOrDefault(items: Iterable<T>, default: T): T where T : Comparable<T>, T : Any {
  var best: T? = null
  for (item in items) {
    if (best == null || item > best) best = item
  }
  return best ?: default
}

inline fun <T, R> T.runIf(condition: Boolean, block: T.() -> R): R? {
  contract { callsInPlace(block, InvocationKind.AT_MOST_ONCE) }
  return if (condition) block() else null
}

inline fun <T : Any> T?.orThrow(message: () -> String): T {
  contract { returns() implies (this@orThrow != null) }
  return this ?: throw IllegalStateException(message())
}

@JvmInline
value class Meters(val value: Double) : Comparable<Meters> {
  operator fun plus(other: Meters) = Meters(value + other.value)

  operator fun minus(other: Meters) = Meters(value - other.value)

  operator fun times(factor: Double) = Meters(value * factor)

  operator fun unaryMinus() = Meters(-value)

  override fun compareTo(other: Meters): Int = value.compareTo(other.value)

  override fun toString() = "%.2f m".format(value)
}

val Int.meters: Meters
  get() = Meters(toDouble())

val Double.km get() = Meters(this * 1000)

data class Vec2(val x: Float, val y: Float) {
  operator fun plus(o: Vec2) = Vec2(x + o.x, y + o.y)

  operator fun times(s: Float) = Vec2(x * s, y * s)

  operator fun get(index: Int): Float =
      when (index) {
        0 -> x
        1 -> y
        else -> throw IndexOutOfBoundsException("Vec2 has no component $index")
      }

  infix fun dot(o: Vec2): Float = x * o.x + y * o.y

  companion object {
    val ZERO = Vec2(0f, 0f)
    val UNIT_X = Vec2(1f, 0f)
  }
}

operator fun Float.times(v: Vec2) = v * this

class Matrix(val rows: Int, val cols: Int, init: (Int, Int) -> Double = { _, _ -> 0.0 }) {
  private val data = DoubleArray(rows * cols) { init(it / cols, it % cols) }

  operator fun get(r: Int, c: Int): Double = data[r * cols + c]

  operator fun set(r: Int, c: Int, value: Double) {
    data[r * cols + c] = value
  }

  operator fun times(other: Matrix): Matrix {
    require(cols == other.rows) { "Cannot multiply ${rows}x$cols by ${other.rows}x${other.cols}" }
    return Matrix(rows, other.cols) { r, c -> (0 until cols).sumOf { k -> this[r, k] * other[k, c] } }
  }

  operator fun contains(value: Double) = data.any { it == value }

  override fun equals(other: Any?): Boolean =
      this === other || (other is Matrix && rows == other.rows && cols == other.cols && data contentEquals other.data)

  override fun hashCode(): Int = 31 * (31 * rows + cols) + data.contentHashCode()
}

interface Repository<T, in ID> {
  fun find(id: ID): T?

  fun save(item: T): T

  fun all(): List<T>
}

class InMemoryRepository<T : Any, ID : Any>(private val idOf: (T) -> ID) : Repository<T, ID> {
  private val items = LinkedHashMap<ID, T>()

  override fun find(id: ID): T? = items[id]

  override fun save(item: T): T = item.also { items[idOf(it)] = it }

  override fun all(): List<T> = items.values.toList()
}

class LoggingRepository<T, ID>(private val inner: Repository<T, ID>, private val log: (String) -> Unit) :
    Repository<T, ID> by inner {
  override fun save(item: T): T {
    log("save $item")
    return inner.save(item)
  }
}

class Observable<T>(initial: T, private val onChange: (old: T, new: T) -> Unit) : ReadWriteProperty<Any?, T> {
  private var value = initial

  override fun getValue(thisRef: Any?, property: KProperty<*>): T = value

  override fun setValue(thisRef: Any?, property: KProperty<*>, value: T) {
    val old = this.value
    this.value = value
    if (old != value) onChange(old, value)
  }
}

fun <T> observing(initial: T, onChange: (T, T) -> Unit) = Observable(initial, onChange)

fun <T> environment(name: String, parse: (String) -> T): ReadOnlyProperty<Any?, T?> = ReadOnlyProperty { _, property ->
  System.getenv(name.ifEmpty { property.name.uppercase() })?.let(parse)
}

class Settings(private val store: MutableMap<String, Any?> = mutableMapOf()) {
  var theme: String by store
  var fontSize: Int by store
  var volume by Delegates.observable(50) { _, old, new -> changes += "volume $old -> $new" }
  var retries: Int by Delegates.vetoable(3) { _, _, new -> new in 0..10 }
  val changes = mutableListOf<String>()
  val homeDir: String? by environment("HOME") { it }
  val derived: String by lazy(LazyThreadSafetyMode.NONE) { "$theme@$fontSize" }
  lateinit var profile: String

  fun hasProfile() = ::profile.isInitialized
}

sealed class Either<out L, out R> {
  data class Left<out L>(val value: L) : Either<L, Nothing>()

  data class Right<out R>(val value: R) : Either<Nothing, R>()

  inline fun <T> fold(onLeft: (L) -> T, onRight: (R) -> T): T =
      when (this) {
        is Left -> onLeft(value)
        is Right -> onRight(value)
      }

  val isRight: Boolean
    get() = this is Right
}

inline fun <L, R, T> Either<L, R>.flatMap(f: (R) -> Either<L, T>): Either<L, T> =
    when (this) {
      is Either.Left -> this
      is Either.Right -> f(value)
    }

fun <R> Either<*, R>.getOrNull(): R? = (this as? Either.Right)?.value

fun <L, R> Either<L, R>.getOrElse(default: (L) -> R): R = fold(default) { it }

fun parsePort(text: String): Either<String, Int> =
    text.trim().toIntOrNull()?.takeIf { it in 1..65535 }?.let { Either.Right(it) }
        ?: Either.Left("'$text' is not a port")

class LruCache<K : Any, V : Any>(private val capacity: Int) {
  init {
    require(capacity > 0) { "capacity must be positive: $capacity" }
  }

  private val map = object : LinkedHashMap<K, V>(capacity, 0.75f, true) {
    override fun removeEldestEntry(eldest: MutableMap.MutableEntry<K, V>?): Boolean = size > capacity
  }
  var hits = 0
    private set
  var misses = 0
    private set

  @Synchronized
  fun getOrPut(key: K, compute: (K) -> V): V {
    map[key]?.let {
      hits++
      return it
    }
    misses++
    return compute(key).also { map[key] = it }
  }

  @Synchronized operator fun get(key: K): V? = map[key]

  @Synchronized operator fun set(key: K, value: V) {
    map[key] = value
  }

  val hitRate: Double
    get() = if (hits + misses == 0) 0.0 else hits.toDouble() / (hits + misses)
}

class Graph<N> {
  private val edges = mutableMapOf<N, MutableSet<N>>()

  fun edge(from: N, to: N) = apply {
    edges.getOrPut(from, ::mutableSetOf) += to
    edges.getOrPut(to, ::mutableSetOf)
  }

  fun topologicalOrder(): List<N> {
    val inDegree = edges.keys.associateWithTo(mutableMapOf()) { 0 }
    edges.values.flatten().forEach { inDegree[it] = inDegree.getValue(it) + 1 }
    val ready = ArrayDeque(inDegree.filterValues { it == 0 }.keys)
    val order = ArrayList<N>(edges.size)
    while (ready.isNotEmpty()) {
      val node = ready.removeFirst()
      order += node
      for (next in edges[node].orEmpty()) {
        val left = inDegree.getValue(next) - 1
        inDegree[next] = left
        if (left == 0) ready.addLast(next)
      }
    }
    check(order.size == edges.size) { "Graph has a cycle among ${edges.keys - order.toSet()}" }
    return order
  }
}

fun <T> List<T>.chunkedBy(sameGroup: (prev: T, next: T) -> Boolean): List<List<T>> {
  if (isEmpty()) return emptyList()
  val result = mutableListOf(mutableListOf(first()))
  for ((prev, next) in zipWithNext()) {
    if (sameGroup(prev, next)) result.last().add(next) else result.add(mutableListOf(next))
  }
  return result
}

fun IntArray.binarySearchFirst(predicate: (Int) -> Boolean): Int {
  var lo = 0
  var hi = size
  while (lo < hi) {
    val mid = (lo + hi) ushr 1
    if (predicate(this[mid])) hi = mid else lo = mid + 1
  }
  return lo
}

fun ByteArray.toHex(): String = joinToString("") { "%02x".format(it.toInt() and 0xff) }

fun String.hexToBytes(): ByteArray {
  check(length % 2 == 0) { "Odd length: $length" }
  return ByteArray(length / 2) { i -> ((Character.digit(this[2 * i], 16) shl 4) or Character.digit(this[2 * i + 1], 16)).toByte() }
}

tailrec fun gcd(a: Long, b: Long): Long = if (b == 0L) a else gcd(b, a % b)

fun Long.isPowerOfTwo() = this > 0 && (this and (this - 1)) == 0L

typealias Predicate<T> = (T) -> Boolean
typealias StringMap<V> = Map<String, V>

infix fun <T> Predicate<T>.and(other: Predicate<T>): Predicate<T> = { this(it) && other(it) }

operator fun <T> Predicate<T>.not(): Predicate<T> = { !this(it) }

fun <V> StringMap<V>.prefixed(prefix: String): StringMap<V> = mapKeys { (k, _) -> "$prefix.$k" }

object Ranges {
  fun merge(ranges: List<IntRange>): List<IntRange> =
      ranges.sortedBy { it.first }.fold(mutableListOf()) { acc, r ->
        val last = acc.lastOrNull()
        if (last != null && r.first <= last.last + 1) {
          acc[acc.lastIndex] = last.first..maxOf(last.last, r.last)
        } else {
          acc.add(r)
        }
        acc
      }

  fun covers(ranges: List<IntRange>, value: Int) = ranges.any { value in it }

  val evens = (0..100 step 2).toList()
  val countdown = 10 downTo 1
  val halfOpen = 0 until 10
}
