// Training sample for the prediction caches: a declarative module DSL with
// typed functions, properties, events and views, type converters and
// reflection, written for this purpose.
package org.example.modules

import kotlin.reflect.KClass
import kotlin.reflect.KType
import kotlin.reflect.full.createType
import kotlin.reflect.typeOf
import kotlinx.coroutines.CoroutineScope
import kotlinx.coroutines.Dispatchers
import kotlinx.coroutines.launch
import kotlinx.coroutines.withContext

@DslMarker
annotation class DefinitionMarker

class CodedException(val code: String, message: String?, cause: Throwable? = null) : Exception(message, cause) {
  constructor(message: String) : this(inferCode(CodedException::class.java), message)

  companion object {
    fun inferCode(clazz: Class<*>): String =
        clazz.simpleName.removeSuffix("Exception").replace(Regex("([a-z])([A-Z])"), "$1_$2").uppercase().let { "ERR_$it" }
  }
}

class MissingArgumentException(index: Int, name: String) :
    Exception("Argument at index $index ('$name') is missing")

sealed interface Dynamic {
  data class Str(val value: String) : Dynamic

  data class Num(val value: Double) : Dynamic

  data class Bool(val value: Boolean) : Dynamic

  data class Arr(val items: List<Dynamic>) : Dynamic

  data class Obj(val fields: Map<String, Dynamic>) : Dynamic

  object Null : Dynamic {
    override fun toString() = "null"
  }
}

fun interface TypeConverter<out T> {
  fun convert(value: Dynamic): T
}

object Converters {
  private val byClass = mutableMapOf<KClass<*>, TypeConverter<*>>()

  init {
    register(String::class) { (it as? Dynamic.Str)?.value ?: throw conversionError(it, "String") }
    register(Int::class) { v -> (v as? Dynamic.Num)?.value?.toInt() ?: throw conversionError(v, "Int") }
    register(Double::class) { v -> (v as? Dynamic.Num)?.value ?: throw conversionError(v, "Double") }
    register(Boolean::class) { v ->
      when (v) {
        is Dynamic.Bool -> v.value
        is Dynamic.Num -> v.value != 0.0
        else -> throw conversionError(v, "Boolean")
      }
    }
  }

  fun <T : Any> register(type: KClass<T>, converter: TypeConverter<T>) {
    byClass[type] = converter
  }

  @Suppress("UNCHECKED_CAST")
  fun <T : Any> forClass(type: KClass<T>): TypeConverter<T> =
      byClass[type] as? TypeConverter<T> ?: throw IllegalArgumentException("No converter for ${type.qualifiedName}")

  inline fun <reified T : Any> of(): TypeConverter<T> = forClass(T::class)

  fun <T : Any> listOf(element: TypeConverter<T>): TypeConverter<List<T>> = TypeConverter { v ->
    (v as? Dynamic.Arr)?.items?.map(element::convert) ?: throw conversionError(v, "List")
  }

  fun <T : Any> nullable(inner: TypeConverter<T>): TypeConverter<T?> = TypeConverter { v ->
    if (v == Dynamic.Null) null else inner.convert(v)
  }

  private fun conversionError(value: Dynamic, expected: String) =
      CodedException("ERR_CONVERSION", "Cannot convert '$value' to $expected")
}

data class ArgumentType(val type: KType, val converter: TypeConverter<*>, val isOptional: Boolean = type.isMarkedNullable)

inline fun <reified T : Any> argumentType(): ArgumentType =
    ArgumentType(typeOf<T>(), Converters.of<T>())

abstract class FunctionComponent(val name: String, protected val argTypes: Array<ArgumentType>) {
  val requiredArgumentsCount: Int
    get() = argTypes.indexOfLast { !it.isOptional } + 1

  protected fun convertArgs(args: List<Dynamic>): Array<Any?> {
    if (args.size < requiredArgumentsCount) {
      throw CodedException(
          "ERR_ARGS",
          "Function '$name' takes at least $requiredArgumentsCount arguments, got ${args.size}",
      )
    }
    return Array(argTypes.size) { index ->
      val arg = args.getOrNull(index) ?: Dynamic.Null
      try {
        argTypes[index].converter.convert(arg)
      } catch (cause: CodedException) {
        throw CodedException("ERR_ARG_$index", "Argument $index of '$name': ${cause.message}", cause)
      }
    }
  }
}

class SyncFunction(name: String, args: Array<ArgumentType>, private val body: (Array<Any?>) -> Any?) :
    FunctionComponent(name, args) {
  fun call(args: List<Dynamic>): Any? = body(convertArgs(args))
}

class AsyncFunction(
    name: String,
    args: Array<ArgumentType>,
    private val body: suspend CoroutineScope.(Array<Any?>) -> Any?,
) : FunctionComponent(name, args) {
  var runsOnMain = false
    private set

  fun runOnMainThread(): AsyncFunction = apply { runsOnMain = true }

  fun call(scope: CoroutineScope, args: List<Dynamic>, done: (Result<Any?>) -> Unit) {
    val converted =
        try {
          convertArgs(args)
        } catch (e: CodedException) {
          done(Result.failure(e))
          return
        }
    scope.launch(if (runsOnMain) Dispatchers.Main else Dispatchers.Default) {
      val result = runCatching { body(converted) }
      withContext(Dispatchers.Main) { done(result) }
    }
  }
}

class PropertyComponent<T>(val name: String) {
  var getter: (() -> T)? = null
    private set
  var setter: ((T) -> Unit)? = null
    private set

  fun get(body: () -> T) = apply { getter = body }

  fun set(body: (T) -> Unit) = apply { setter = body }
}

@DefinitionMarker
open class ObjectDefinitionBuilder {
  @PublishedApi internal val functions = mutableMapOf<String, FunctionComponent>()
  @PublishedApi internal val properties = mutableMapOf<String, PropertyComponent<*>>()
  internal val constants = mutableMapOf<String, Any?>()
  internal var eventNames: List<String> = emptyList()

  fun Constants(vararg pairs: Pair<String, Any?>) {
    constants.putAll(pairs)
  }

  fun Constants(body: () -> Map<String, Any?>) {
    constants.putAll(body())
  }

  fun Events(vararg names: String) {
    eventNames = names.toList()
  }

  fun Function(name: String, body: () -> Any?): SyncFunction =
      SyncFunction(name, emptyArray()) { body() }.also { functions[name] = it }

  inline fun <reified R, reified P0 : Any> Function(name: String, crossinline body: (p0: P0) -> R): SyncFunction =
      SyncFunction(name, arrayOf(argumentType<P0>())) { body(it[0] as P0) }.also { functions[name] = it }

  inline fun <reified R, reified P0 : Any, reified P1 : Any> Function(
      name: String,
      crossinline body: (p0: P0, p1: P1) -> R,
  ): SyncFunction =
      SyncFunction(name, arrayOf(argumentType<P0>(), argumentType<P1>())) { body(it[0] as P0, it[1] as P1) }
          .also { functions[name] = it }

  fun AsyncFunction(name: String, body: suspend CoroutineScope.() -> Any?): AsyncFunction =
      AsyncFunction(name, emptyArray()) { body() }.also { functions[name] = it }

  inline fun <reified P0 : Any> AsyncFunction(
      name: String,
      crossinline body: suspend CoroutineScope.(P0) -> Any?,
  ): AsyncFunction = AsyncFunction(name, arrayOf(argumentType<P0>())) { args -> body(args[0] as P0) }.also { functions[name] = it }

  inline fun <reified T> Property(name: String): PropertyComponent<T> =
      PropertyComponent<T>(name).also { properties[name] = it }

  inline fun <reified T> Property(name: String, noinline getter: () -> T): PropertyComponent<T> =
      Property<T>(name).get(getter)
}

class ViewDefinitionBuilder<V : Any>(val viewType: KClass<V>) : ObjectDefinitionBuilder() {
  internal val props = mutableMapOf<String, (V, Dynamic) -> Unit>()
  internal var onCreate: ((V) -> Unit)? = null
  internal var onDestroy: ((V) -> Unit)? = null

  fun <T : Any> Prop(name: String, converter: TypeConverter<T>, body: (view: V, value: T) -> Unit) {
    props[name] = { view, raw -> body(view, converter.convert(raw)) }
  }

  inline fun <reified T : Any> Prop(name: String, noinline body: (view: V, value: T) -> Unit) =
      Prop(name, Converters.of<T>(), body)

  fun OnViewDidUpdateProps(body: (V) -> Unit) {
    onCreate = body
  }

  fun OnViewDestroys(body: (view: V) -> Unit) {
    onDestroy = body
  }
}

class ModuleDefinitionBuilder(private val owner: Module?) : ObjectDefinitionBuilder() {
  private var moduleName: String? = null
  private val views = mutableListOf<ViewDefinitionBuilder<*>>()
  private val listeners = mutableMapOf<LifecycleEvent, MutableList<() -> Unit>>()

  fun Name(name: String) {
    moduleName = name
  }

  fun <V : Any> View(viewType: KClass<V>, body: ViewDefinitionBuilder<V>.() -> Unit) {
    views += ViewDefinitionBuilder(viewType).apply(body)
  }

  inline fun <reified V : Any> View(noinline body: ViewDefinitionBuilder<V>.() -> Unit) = View(V::class, body)

  fun OnCreate(body: () -> Unit) = listen(LifecycleEvent.CREATE, body)

  fun OnDestroy(body: () -> Unit) = listen(LifecycleEvent.DESTROY, body)

  fun OnActivityEntersForeground(body: () -> Unit) = listen(LifecycleEvent.FOREGROUND, body)

  private fun listen(event: LifecycleEvent, body: () -> Unit) {
    listeners.getOrPut(event) { mutableListOf() }.add(body)
  }

  fun build(): ModuleDefinition {
    val name = requireNotNull(moduleName ?: owner?.javaClass?.simpleName) { "Module has no name" }
    return ModuleDefinition(name, functions.toMap(), properties.toMap(), constants.toMap(), eventNames, views.toList(), listeners)
  }
}

enum class LifecycleEvent {
  CREATE,
  DESTROY,
  FOREGROUND,
  BACKGROUND,
}

class ModuleDefinition(
    val name: String,
    val functions: Map<String, FunctionComponent>,
    val properties: Map<String, PropertyComponent<*>>,
    val constants: Map<String, Any?>,
    val events: List<String>,
    val views: List<ViewDefinitionBuilder<*>>,
    private val listeners: Map<LifecycleEvent, List<() -> Unit>>,
) {
  fun post(event: LifecycleEvent) {
    listeners[event]?.forEach { it() }
  }
}

abstract class Module {
  private var cached: ModuleDefinition? = null

  abstract fun definition(): ModuleDefinition

  val definitionOrBuild: ModuleDefinition
    get() = cached ?: definition().also { cached = it }

  @Suppress("FunctionName")
  protected inline fun ModuleDefinition(crossinline block: ModuleDefinitionBuilder.() -> Unit): ModuleDefinition =
      ModuleDefinitionBuilder(this).also { it.block() }.build()

  fun sendEvent(name: String, body: Map<String, Any?> = emptyMap()) {
    check(name in definitionOrBuild.events) { "Event '$name' is not declared by ${definitionOrBuild.name}" }
    EventSink.current?.invoke(definitionOrBuild.name, name, body)
  }
}

object EventSink {
  var current: ((module: String, event: String, body: Map<String, Any?>) -> Unit)? = null
}

class CounterView {
  var value = 0
  var step = 1
  var label: String? = null
  var colors: List<String> = emptyList()
}

class CounterModule : Module() {
  private var total = 0L
  private val history = ArrayDeque<Int>(16)

  override fun definition() = ModuleDefinition {
    Name("Counter")

    Constants("max" to Int.MAX_VALUE, "version" to "1.2.0")

    Events("onChange", "onReset")

    Function("add") { amount: Int ->
      total += amount
      history.addLast(amount)
      if (history.size > 16) history.removeFirst()
      sendEvent("onChange", mapOf("total" to total, "delta" to amount))
      total
    }

    Function("between") { low: Int, high: Int -> total in low..high }

    Function("reset") {
      total = 0
      history.clear()
      sendEvent("onReset")
    }

    AsyncFunction("load") { key: String ->
      val stored = Storage.read(key)?.toLongOrNull() ?: 0L
      total = stored
      stored
    }

    Property("total") { total }

    Property<List<Int>>("history").get { history.toList() }

    OnCreate { total = 0 }

    OnActivityEntersForeground { sendEvent("onChange", mapOf("total" to total)) }

    View<CounterView> {
      Events("onPress")

      Prop("value") { view: CounterView, value: Int -> view.value = value }

      Prop("step") { view, step: Int -> view.step = step.coerceIn(1, 100) }

      Prop("label") { view: CounterView, label: String ->
        view.label = label.trim().takeIf { it.isNotEmpty() }
      }

      Prop("colors", Converters.listOf(Converters.of<String>())) { view, colors -> view.colors = colors }

      OnViewDestroys { view -> view.label = null }
    }
  }
}

object Storage {
  private val values = HashMap<String, String>()

  suspend fun read(key: String): String? = withContext(Dispatchers.Default) { synchronized(values) { values[key] } }

  suspend fun write(key: String, value: String) {
    withContext(Dispatchers.Default) { synchronized(values) { values[key] = value } }
  }
}

class ModuleRegistry(modules: Iterable<Module>) : Iterable<ModuleDefinition> {
  private val byName: Map<String, ModuleDefinition> = modules.map { it.definitionOrBuild }.associateBy { it.name }

  operator fun get(name: String): ModuleDefinition? = byName[name]

  fun has(name: String) = name in byName

  fun callSync(module: String, function: String, args: List<Dynamic>): Any? {
    val definition = get(module) ?: throw CodedException("ERR_MODULE_NOT_FOUND", "Cannot find module '$module'")
    return when (val f = definition.functions[function]) {
      is SyncFunction -> f.call(args)
      is AsyncFunction -> throw CodedException("ERR_ASYNC", "'$module.$function' is asynchronous")
      null -> throw CodedException("ERR_FUNCTION_NOT_FOUND", "'$module' has no function '$function'")
      else -> error("Unknown component ${f::class.simpleName}")
    }
  }

  override fun iterator(): Iterator<ModuleDefinition> = byName.values.iterator()

  fun post(event: LifecycleEvent) = forEach { it.post(event) }
}

fun Dynamic.toPlain(): Any? =
    when (this) {
      is Dynamic.Str -> value
      is Dynamic.Num -> if (value % 1.0 == 0.0 && value in Int.MIN_VALUE.toDouble()..Int.MAX_VALUE.toDouble()) value.toInt() else value
      is Dynamic.Bool -> value
      is Dynamic.Arr -> items.map { it.toPlain() }
      is Dynamic.Obj -> fields.mapValues { (_, v) -> v.toPlain() }
      Dynamic.Null -> null
    }

fun Any?.toDynamic(): Dynamic =
    when (this) {
      null -> Dynamic.Null
      is String -> Dynamic.Str(this)
      is Number -> Dynamic.Num(toDouble())
      is Boolean -> Dynamic.Bool(this)
      is Iterable<*> -> Dynamic.Arr(map { it.toDynamic() })
      is Array<*> -> Dynamic.Arr(map { it.toDynamic() })
      is Map<*, *> -> Dynamic.Obj(entries.associate { (k, v) -> k.toString() to v.toDynamic() })
      else -> throw IllegalArgumentException("Cannot send a ${this::class.java.name} to script")
    }

fun KClass<*>.simpleType(nullable: Boolean = false): KType = createType(nullable = nullable)
