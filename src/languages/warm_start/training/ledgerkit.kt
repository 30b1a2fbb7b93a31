// Training sample for the prediction caches: domain types, generics,
// operators and delegation in a small bookkeeping library, written for
// this purpose.
package org.example.ledgerkit

import java.math.BigDecimal
import java.math.RoundingMode
import java.time.Instant
import java.time.LocalDate
import kotlin.properties.Delegates
import kotlin.properties.ReadOnlyProperty
import kotlin.properties.ReadWriteProperty
import kotlin.reflect.KProperty

typealias AccountId = String
typealias Posting = Pair<AccountId, Money>
typealias Validator<T> = (T) -> List<String>
typealias Handler<in E> = suspend (E) -> Unit

enum class Currency(val code: String, val digits: Int, private val symbol: Char? = null) {
    EUR("EUR", 2, '€'),
    USD("USD", 2, '$'),
    JPY("JPY", 0, '¥'),
    CHF("CHF", 2);

    val display: String get() = symbol?.toString() ?: code

    companion object {
        private val byCode = values().associateBy { it.code }
        fun of(code: String): Currency = byCode[code.uppercase()] ?: throw IllegalArgumentException("unknown currency $code")
    }
}

/** An amount in one currency; arithmetic refuses to mix currencies. */
data class Money(val amount: BigDecimal, val currency: Currency) : Comparable<Money> {
    init {
        require(amount.scale() <= currency.digits) { "too many digits for ${currency.code}: $amount" }
    }

    operator fun plus(other: Money): Money = combine(other, BigDecimal::add)
    operator fun minus(other: Money): Money = combine(other, BigDecimal::subtract)
    operator fun times(factor: Int): Money = copy(amount = amount * factor.toBigDecimal())
    operator fun unaryMinus(): Money = copy(amount = -amount)
    override operator fun compareTo(other: Money): Int = sameCurrency(other).let { amount.compareTo(other.amount) }

    fun split(parts: Int): List<Money> {
        require(parts > 0) { "parts must be positive, was $parts" }
        val unit = BigDecimal.ONE.movePointLeft(currency.digits)
        val base = amount.divide(parts.toBigDecimal(), currency.digits, RoundingMode.DOWN)
        var rest = amount - base * parts.toBigDecimal()
        return List(parts) {
            if (rest.signum() > 0) {
                rest -= unit
                Money(base + unit, currency)
            } else {
                Money(base, currency)
            }
        }
    }

    private inline fun combine(other: Money, op: (BigDecimal, BigDecimal) -> BigDecimal): Money {
        sameCurrency(other)
        return Money(op(amount, other.amount), currency)
    }

    private fun sameCurrency(other: Money) {
        if (other.currency != currency) throw CurrencyMismatch(currency, other.currency)
    }

    override fun toString() = "${currency.display}${amount.setScale(currency.digits)}"

    companion object {
        val ZERO_EUR = Money(BigDecimal.ZERO, Currency.EUR)

        fun parse(text: String): Money? {
            val (number, code) = text.trim().split(' ', limit = 2).takeIf { it.size == 2 } ?: return null
            return try {
                Money(BigDecimal(number), Currency.of(code))
            } catch (e: NumberFormatException) {
                null
            } catch (e: IllegalArgumentException) {
                null
            }
        }
    }
}

class CurrencyMismatch(val left: Currency, val right: Currency) :
    IllegalStateException("cannot combine ${left.code} with ${right.code}")

val Int.eur: Money get() = Money(toBigDecimal(), Currency.EUR)
val Int.usd: Money get() = Money(toBigDecimal(), Currency.USD)

fun Iterable<Money>.sum(currency: Currency): Money =
    fold(Money(BigDecimal.ZERO.setScale(currency.digits), currency)) { acc, m -> acc + m }

sealed class Entry {
    abstract val id: Long
    abstract val date: LocalDate

    data class Transfer(
        override val id: Long,
        override val date: LocalDate,
        val from: AccountId,
        val to: AccountId,
        val money: Money,
        val memo: String = "",
    ) : Entry()

    data class Adjustment(
        override val id: Long,
        override val date: LocalDate,
        val account: AccountId,
        val delta: Money,
        val reason: Reason,
    ) : Entry() {
        enum class Reason { ROUNDING, CORRECTION, WRITE_OFF }
    }

    class Note(override val id: Long, override val date: LocalDate, val text: String) : Entry() {
        override fun equals(other: Any?): Boolean = other is Note && other.id == id && other.text == text
        override fun hashCode(): Int = 31 * id.hashCode() + text.hashCode()
    }

    object Opening : Entry() {
        override val id: Long = 0
        override val date: LocalDate = LocalDate.MIN
    }
}

fun Entry.postings(): List<Posting> = when (this) {
    is Entry.Transfer -> listOf(from to -money, to to money)
    is Entry.Adjustment -> listOf(account to delta)
    is Entry.Note, Entry.Opening -> emptyList()
}

fun describe(entry: Entry): String = when (entry) {
    is Entry.Transfer -> buildString {
        append("${entry.date}: ${entry.money} ${entry.from} -> ${entry.to}")
        if (entry.memo.isNotBlank()) append(" (").append(entry.memo).append(')')
    }
    is Entry.Adjustment -> "${entry.date}: adjust ${entry.account} by ${entry.delta} [${entry.reason.name.lowercase()}]"
    is Entry.Note -> "${entry.date}: note \"${entry.text.take(40)}\""
    Entry.Opening -> "opening"
}

interface Source<out T> {
    fun next(): T?
}

interface Sink<in T> {
    fun accept(item: T)
}

class ListSource<out T>(private val items: List<T>) : Source<T> {
    private var index = 0
    override fun next(): T? = if (index < items.size) items[index++] else null
}

fun <T> copy(from: Source<T>, to: Sink<T>): Int {
    var count = 0
    while (true) {
        val item = from.next() ?: break
        to.accept(item)
        count++
    }
    return count
}

fun <K, V> Map<out K, V>.sortedValues(): List<V> where K : Comparable<K> =
    entries.sortedBy { it.key }.map { it.value }

fun <T> maxOfBy(items: Iterable<T>, selector: (T) -> Money): T? where T : Entry {
    var best: T? = null
    var bestValue: Money? = null
    for (item in items) {
        val value = selector(item)
        if (bestValue == null || value > bestValue) {
            best = item
            bestValue = value
        }
    }
    return best
}

class Ledger(private val currency: Currency) : Iterable<Entry> {
    private val entries = mutableListOf<Entry>()
    private val balances = HashMap<AccountId, Money>()

    var lastChanged: Instant by Delegates.observable(Instant.EPOCH) { _, old, new ->
        check(!new.isBefore(old)) { "time went backwards: $old -> $new" }
    }

    var frozen: Boolean by Delegates.vetoable(false) { _, old, new -> !old || new }

    val size: Int get() = entries.size

    operator fun plusAssign(entry: Entry) {
        if (frozen) throw IllegalStateException("ledger is frozen")
        entries += entry
        for ((account, money) in entry.postings()) {
            balances[account] = (balances[account] ?: Money(BigDecimal.ZERO, currency)) + money
        }
        lastChanged = Instant.now()
    }

    operator fun get(account: AccountId): Money = balances[account] ?: Money(BigDecimal.ZERO, currency)

    operator fun get(from: LocalDate, until: LocalDate): List<Entry> =
        entries.filter { it.date >= from && it.date < until }

    override fun iterator(): Iterator<Entry> = entries.iterator()

    fun accounts(): Set<AccountId> = balances.keys.toSortedSet()

    fun trialBalance(): Money = balances.values.sum(currency)

    inner class Cursor(private var position: Int = 0) {
        val current: Entry? get() = entries.getOrNull(position)
        fun advance(): Boolean = (position + 1 < entries.size).also { if (it) position++ }
        fun owner(): Ledger = this@Ledger
    }

    class Builder {
        private var currency: Currency = Currency.EUR
        private val pending = mutableListOf<Entry>()

        fun currency(value: Currency) = apply { currency = value }
        fun entry(entry: Entry) = apply { pending += entry }
        fun build(): Ledger = Ledger(currency).also { ledger -> pending.forEach { ledger += it } }
    }

    companion object Factory {
        fun of(vararg entries: Entry, currency: Currency = Currency.EUR): Ledger =
            Builder().currency(currency).apply { entries.forEach(::entry) }.build()
    }
}

class Preference<T>(private val key: String, private val default: T) : ReadWriteProperty<Settings, T> {
    @Suppress("UNCHECKED_CAST")
    override fun getValue(thisRef: Settings, property: KProperty<*>): T = thisRef.values[key] as? T ?: default

    override fun setValue(thisRef: Settings, property: KProperty<*>, value: T) {
        thisRef.values[key] = value
        thisRef.changed(property.name)
    }
}

fun <T> constant(value: () -> T): ReadOnlyProperty<Any?, T> {
    val cached by lazy(value)
    return ReadOnlyProperty { _, _ -> cached }
}

class Settings(private val onChange: (String) -> Unit = {}) {
    internal val values = mutableMapOf<String, Any?>()

    var locale: String by Preference("locale", "en")
    var pageSize: Int by Preference("page.size", 50)
    var showCents by Preference("show.cents", true)
    val build: String by constant { System.getProperty("app.build") ?: "dev" }

    internal fun changed(name: String) = onChange(name)
}

interface Reporter {
    fun line(text: String)
    fun flush() {}
}

class PrefixedReporter(private val prefix: String, inner: Reporter) : Reporter by inner {
    private val target = inner
    override fun line(text: String) = target.line("$prefix$text")
}

fun consoleReporter(): Reporter = object : Reporter {
    private var lines = 0
    override fun line(text: String) {
        lines++
        println("%4d %s".format(lines, text))
    }

    override fun flush() = System.out.flush()
}

class Table private constructor(private val rows: List<List<String>>) {
    constructor(vararg header: String) : this(listOf(header.toList()))

    fun row(vararg cells: Any?): Table = Table(rows + listOf(cells.map { it?.toString() ?: "-" }))

    fun render(): String {
        val widths = IntArray(rows.maxOf { it.size }) { column -> rows.maxOf { it.getOrNull(column)?.length ?: 0 } }
        return rows.joinToString("\n") { cells ->
            cells.withIndex().joinToString(" | ") { (i, cell) -> cell.padEnd(widths[i]) }.trimEnd()
        }
    }
}

fun report(ledger: Ledger, out: Reporter, verbose: Boolean = false) {
    val table = Table("account", "balance")
    val withBalances = ledger.accounts().map { it to ledger[it] }
    withBalances.sortedByDescending { (_, balance) -> balance.amount }.forEach { (account, balance) ->
        table.row(account, balance)
    }
    out.line(table.render())
    val largest = maxOfBy(ledger.filterIsInstance<Entry.Transfer>()) { it.money }
    largest?.let { out.line("largest transfer: ${describe(it)}") } ?: out.line("no transfers")
    if (verbose) {
        ledger.forEachIndexed { index, entry -> out.line("#${index + 1} ${describe(entry)}") }
    }
    val status = when {
        ledger.size == 0 -> "empty"
        ledger.trialBalance().amount.signum() == 0 -> "balanced"
        else -> "off by ${ledger.trialBalance()}"
    }
    out.line("status: $status")
    out.flush()
}

val transferRules: Validator<Entry.Transfer> = { t ->
    buildList {
        if (t.from == t.to) add("transfer ${t.id} moves money to its own account")
        if (t.money.amount.signum() <= 0) add("transfer ${t.id} has a non-positive amount")
        if (t.memo.length > 140) add("transfer ${t.id}: memo longer than 140 characters")
    }
}

fun <T : Entry> validate(items: Sequence<T>, vararg rules: Validator<T>): Map<Long, List<String>> =
    items.associate { item -> item.id to rules.flatMap { rule -> rule(item) } }
        .filterValues { it.isNotEmpty() }

fun classify(amount: BigDecimal): String = when {
    amount < BigDecimal.ZERO -> "debit"
    amount.compareTo(BigDecimal.ZERO) == 0 -> "zero"
    amount in BigDecimal.ONE..BigDecimal(100) -> "small"
    else -> "large"
}

fun weekdayKind(day: Int): String = when (day) {
    1, 2, 3, 4, 5 -> "workday"
    6, 7 -> "weekend"
    !in 1..7 -> throw IllegalArgumentException("no such day: $day")
    else -> "unreachable"
}

fun parseAmount(raw: Any?): BigDecimal = when (raw) {
    null -> BigDecimal.ZERO
    is BigDecimal -> raw
    is Int, is Long -> BigDecimal((raw as Number).toLong())
    is Double -> if (raw.isFinite()) raw.toBigDecimal() else BigDecimal.ZERO
    is String -> raw.toBigDecimalOrNull() ?: BigDecimal.ZERO
    else -> error("cannot read an amount from ${raw::class.simpleName}")
}
