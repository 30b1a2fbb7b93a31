/*
 * Training sample for the prediction caches: the everyday shapes of Kotlin
 * code, written for this purpose.
 */
@file:Suppress("unused", "MemberVisibilityCanBePrivate")

package org.example.inventory

import java.io.File
import java.io.IOException
import java.util.concurrent.ConcurrentHashMap
import java.util.concurrent.atomic.AtomicInteger
import kotlin.math.max
import kotlin.math.min
import kotlin.properties.Delegates

typealias Listener<T> = (T) -> Unit

const val DEFAULT_CAPACITY = 16
private const val TAG = "Inventory"

/** A thing kept in stock. */
data class Item(val id: Long, val name: String, val price: Double = 0.0, val tags: List<String> = emptyList()) {
    val label: String
        get() = "$name (#$id)"

    fun withPrice(value: Double): Item = copy(price = value)

    override fun toString(): String = "Item(id=$id, name='$name', price=${"%.2f".format(price)})"
}

enum class Category(val code: Int) {
    FOOD(1),
    TOOLS(2),
    TOYS(3) {
        override fun describe() = "for children"
    };

    open fun describe(): String = name.lowercase()

    companion object {
        fun of(code: Int): Category? = values().firstOrNull { it.code == code }
    }
}

sealed class Result<out T> {
    data class Success<T>(val value: T) : Result<T>()
    data class Failure(val error: Throwable, val message: String? = null) : Result<Nothing>()
    object Pending : Result<Nothing>()

    inline fun <R> map(transform: (T) -> R): Result<R> = when (this) {
        is Success -> Success(transform(value))
        is Failure -> this
        Pending -> Pending
    }

    fun getOrNull(): T? = (this as? Success)?.value
}

interface Repository<K, V> {
    val size: Int
    operator fun get(key: K): V?
    fun put(key: K, value: V)
    fun remove(key: K): Boolean
    fun all(): Collection<V> = emptyList()
}

abstract class BaseRepository<V : Any> : Repository<Long, V> {
    protected val store: MutableMap<Long, V> = ConcurrentHashMap()
    private val listeners = mutableListOf<Listener<V>>()
    override val size: Int get() = store.size

    override operator fun get(key: Long): V? = store[key]

    override fun put(key: Long, value: V) {
        store[key] = value
        listeners.forEach { it(value) }
    }

    override fun remove(key: Long): Boolean = store.remove(key) != null

    fun addListener(listener: Listener<V>) {
        listeners += listener
    }

    override fun all(): Collection<V> = store.values.toList()
}

class ItemRepository(private val file: File?) : BaseRepository<Item>() {
    private val counter = AtomicInteger(0)
    var lastError: String? = null
        private set
    var verbose: Boolean by Delegates.observable(false) { _, old, new ->
        if (old != new) log("verbose: $new")
    }
    lateinit var owner: String
    private val cache by lazy { HashMap<String, Item>(DEFAULT_CAPACITY) }

    init {
        require(file == null || file.name.isNotEmpty()) { "file must have a name" }
    }

    constructor() : this(null)

    fun nextId(): Long = counter.incrementAndGet().toLong()

    fun findByName(name: String, ignoreCase: Boolean = true): Item? {
        cache[name]?.let { return it }
        val found = all().find { it.name.equals(name, ignoreCase = ignoreCase) } ?: return null
        cache[name] = found
        return found
    }

    fun cheapest(count: Int = 3): List<Item> =
        all().sortedBy { it.price }.take(max(0, count))

    fun totalValue(): Double {
        var total = 0.0
        for (item in all()) {
            if (item.price < 0) continue
            total += item.price
        }
        return total
    }

    fun tagsIndex(): Map<String, List<Item>> {
        val index = mutableMapOf<String, MutableList<Item>>()
        all().forEach { item ->
            item.tags.forEach { tag -> index.getOrPut(tag) { mutableListOf() }.add(item) }
        }
        return index
    }

    fun load(): Result<Int> {
        val source = file ?: return Result.Failure(IllegalStateException("no file"))
        return try {
            var loaded = 0
            source.forEachLine { line ->
                val parts = line.split(';')
                if (parts.size < 2) return@forEachLine
                val id = parts[0].trim().toLongOrNull() ?: return@forEachLine
                val price = parts.getOrNull(2)?.toDoubleOrNull() ?: 0.0
                put(id, Item(id, parts[1].trim(), price))
                loaded++
            }
            Result.Success(loaded)
        } catch (e: IOException) {
            lastError = e.message
            Result.Failure(e, "cannot read ${source.path}")
        } finally {
            log("load finished")
        }
    }

    fun save(target: File = file ?: File("items.csv")) {
        target.bufferedWriter().use { out ->
            for ((id, item) in store) {
                out.write("$id;${item.name};${item.price}")
                out.newLine()
            }
        }
    }

    private fun log(message: String) {
        if (verbose) println("[$TAG] $message")
    }
}

fun Item.isExpensive(limit: Double = 100.0) = price > limit

infix fun Item.cheaperThan(other: Item): Boolean = this.price < other.price

inline fun <reified T> Any?.asType(): T? = this as? T

fun describe(value: Any?): String = when (value) {
    null -> "nothing"
    is String -> if (value.isEmpty()) "empty text" else "text of ${value.length}"
    is Int, is Long -> "number $value"
    in 1.0..2.0 -> "small"
    is List<*> -> "list of ${value.size}"
    else -> value.toString()
}

fun clamp(value: Int, low: Int, high: Int): Int {
    if (low > high) throw IllegalArgumentException("low > high")
    return min(high, max(low, value))
}

fun grade(score: Int): Char {
    val letter = when {
        score >= 90 -> 'A'
        score >= 80 -> 'B'
        score in 70 until 80 -> 'C'
        else -> 'F'
    }
    return letter
}

fun countVowels(text: String): Int {
    var count = 0
    var i = 0
    while (i < text.length) {
        when (text[i].lowercaseChar()) {
            'a', 'e', 'i', 'o', 'u' -> count++
        }
        i++
    }
    return count
}

fun bits(flags: Int): List<Int> {
    val result = ArrayList<Int>()
    var rest = flags
    var position = 0
    do {
        if (rest and 1 == 1) result.add(position)
        rest = rest shr 1
        position += 1
    } while (rest != 0)
    return result
}

fun <T : Comparable<T>> List<T>.isSorted(): Boolean = zipWithNext().all { (a, b) -> a <= b }

fun main(args: Array<String>) {
    val repository = ItemRepository()
    repository.owner = args.firstOrNull() ?: "nobody"
    repository.verbose = args.contains("-v")
    val names = listOf("hammer", "apple", "kite")
    names.forEachIndexed { index, name ->
        repository.put(index.toLong(), Item(index.toLong(), name, price = index * 2.5, tags = listOf("new")))
    }
    val expensive = repository.all().filter { it.isExpensive(2.0) }.map(Item::name)
    println("expensive: ${expensive.joinToString()}")
    val first = repository[0L]
    if (first != null && first cheaperThan Item(9, "x", 10.0)) {
        println(first.label)
    }
    val pairs = mapOf("a" to 1, "b" to 2)
    for ((key, value) in pairs) println("$key=$value")
    outer@ for (i in 0..3) {
        for (j in 3 downTo 0 step 1) {
            if (i == j) continue@outer
            if (i + j > 5) break@outer
        }
    }
    val text = """
        |Inventory of ${repository.owner}
        |items: ${repository.size}
    """.trimMargin()
    println(text)
    val handler = object : Runnable {
        override fun run() {
            println("running")
        }
    }
    handler.run()
    val square = fun(x: Int): Int { return x * x }
    println(square(4) + clamp(12, 0, 10))
    repository.apply { verbose = false }.also { println(it.size) }
    with(repository) { println(totalValue()) }
    val result = repository.load().map { it * 2 }.getOrNull() ?: -1
    check(result != 0) { "nothing loaded" }
}
