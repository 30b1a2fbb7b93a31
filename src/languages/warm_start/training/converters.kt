/**
 * Training sample for the prediction caches: library-style Kotlin with
 * generics, reflection, nullability and exceptions, written for this purpose.
 */
@file:JvmName("Converters")

package org.example.convert

import java.lang.ref.WeakReference
import kotlin.reflect.KClass
import kotlin.reflect.KType
import kotlin.reflect.full.isSubclassOf

internal class ConversionException(message: String, cause: Throwable? = null) : RuntimeException(message, cause)

interface Converter<out T : Any> {
    val type: KType?
        get() = null

    fun convert(value: Any?, strict: Boolean = false): T

    fun isTrivial(): Boolean = false
}

abstract class NullAwareConverter<T : Any>(private val nullable: Boolean) : Converter<T> {
    override fun convert(value: Any?, strict: Boolean): T {
        if (value == null) {
            if (nullable) {
                @Suppress("UNCHECKED_CAST")
                return null as T
            }
            throw ConversionException("Cannot convert null to a non-null type")
        }
        return convertNonNull(value, strict)
    }

    protected abstract fun convertNonNull(value: Any, strict: Boolean): T
}

class IntConverter(nullable: Boolean) : NullAwareConverter<Int>(nullable) {
    override fun convertNonNull(value: Any, strict: Boolean): Int = when (value) {
        is Int -> value
        is Number -> value.toInt()
        is String -> value.toIntOrNull() ?: throw ConversionException("'$value' is not a number")
        else -> throw ConversionException("Unexpected ${value::class.simpleName}")
    }

    override fun isTrivial() = true
}

class ListConverter<E : Any>(private val element: Converter<E>, nullable: Boolean) : NullAwareConverter<List<E>>(nullable) {
    override fun convertNonNull(value: Any, strict: Boolean): List<E> {
        val items = value as? Iterable<*> ?: throw ConversionException("Expected a list")
        return items.mapIndexed { index, item ->
            try {
                element.convert(item, strict)
            } catch (e: ConversionException) {
                throw ConversionException("Element $index: ${e.message}", e)
            }
        }
    }
}

class EnumConverter<E : Enum<E>>(private val enumClass: Class<E>) : Converter<E> {
    private val byName: Map<String, E> = enumClass.enumConstants.associateBy { it.name }

    override fun convert(value: Any?, strict: Boolean): E {
        val name = value as? String ?: throw ConversionException("Expected a string")
        return byName[name] ?: byName[name.uppercase()]
            ?: throw ConversionException("'$name' is not one of ${byName.keys.joinToString()}")
    }
}

object ConverterRegistry {
    private val converters = mutableMapOf<KClass<*>, Converter<*>>()
    private var fallback: Converter<Any>? = null

    fun <T : Any> register(type: KClass<T>, converter: Converter<T>) {
        converters[type] = converter
    }

    @Suppress("UNCHECKED_CAST")
    fun <T : Any> find(type: KClass<T>): Converter<T>? {
        converters[type]?.let { return it as Converter<T> }
        val match = converters.entries.firstOrNull { (key, _) -> type.isSubclassOf(key) }
        return match?.value as? Converter<T> ?: fallback as? Converter<T>
    }

    inline fun <reified T : Any> find(): Converter<T>? = find(T::class)

    fun clear() = converters.clear()
}

sealed class Either<out L, out R> {
    data class Left<L>(val value: L) : Either<L, Nothing>()
    data class Right<R>(val value: R) : Either<Nothing, R>()

    val isLeft: Boolean get() = this is Left
    val isRight: Boolean get() = this is Right

    fun <T> fold(onLeft: (L) -> T, onRight: (R) -> T): T = when (this) {
        is Left -> onLeft(value)
        is Right -> onRight(value)
    }

    companion object {
        fun <R> catching(block: () -> R): Either<Throwable, R> = try {
            Right(block())
        } catch (t: Throwable) {
            Left(t)
        }
    }
}

data object Missing

class Holder<T : Any>(value: T, private val onLost: (() -> Unit)? = null) {
    private val ref = WeakReference(value)
    private var cached: T? = null

    fun get(): T {
        cached?.let { return it }
        val current = ref.get() ?: run {
            onLost?.invoke()
            throw IllegalStateException("The value was collected")
        }
        cached = current
        return current!!
    }

    fun getOrNull(): T? = cached ?: ref.get()

    internal fun `is`(other: Any?): Boolean = other === getOrNull()
}

@Target(AnnotationTarget.PROPERTY, AnnotationTarget.VALUE_PARAMETER)
annotation class Field(val key: String = "", val required: Boolean = false)

class Record(
    @Field("id", required = true) val id: String,
    @Field val title: String? = null,
    @field:Transient var dirty: Boolean = false,
) {
    private val extras = HashMap<String, Any?>()

    operator fun get(key: String): Any? = extras[key]

    operator fun set(key: String, value: Any?) {
        if (value == null) extras.remove(key) else extras[key] = value
        dirty = true
    }

    override fun equals(other: Any?): Boolean {
        if (this === other) return true
        if (other !is Record) return false
        return id == other.id && title == other.title
    }

    override fun hashCode(): Int = 31 * id.hashCode() + (title?.hashCode() ?: 0)
}

fun convertAll(values: Map<String, Any?>, converters: Map<String, Converter<Any>>): Map<String, Any> {
    val result = LinkedHashMap<String, Any>(values.size)
    for ((key, raw) in values) {
        val converter = converters[key] ?: continue
        result[key] = runCatching { converter.convert(raw) }.getOrElse { error ->
            throw ConversionException("Cannot convert '$key'", error)
        }
    }
    return result
}

fun Any?.describeType(): String = when (val value = this) {
    null -> "null"
    is Array<*> -> "Array<${value.firstOrNull()?.let { it::class.simpleName } ?: "*"}>"
    is Collection<*> -> "${value::class.simpleName}(${value.size})"
    is Pair<*, *> -> "Pair(${value.first.describeType()}, ${value.second.describeType()})"
    else -> value::class.qualifiedName ?: value.javaClass.name
}

fun <K, V : Comparable<V>> Map<K, V>.topKeys(n: Int): List<K> =
    entries.sortedByDescending { it.value }.take(n).map { it.key }

fun checkRange(value: Long, range: LongRange = 0L..Long.MAX_VALUE): Long {
    require(value in range) { "$value is outside $range" }
    return value.coerceIn(range)
}
