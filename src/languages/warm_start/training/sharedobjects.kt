// Training sample for the prediction caches: shared native-backed objects,
// reference registries, typed results and app-context providers, written for
// this purpose.
package org.example.sharedobjects

import android.app.Activity
import android.app.Application
import android.content.Context
import android.content.pm.PackageManager
import android.os.Bundle
import java.lang.ref.WeakReference
import java.util.WeakHashMap
import kotlin.reflect.KClass
import kotlin.reflect.full.isSubclassOf

@JvmInline
public value class SharedObjectId(public val value: Int) {
  public operator fun inc(): SharedObjectId = SharedObjectId(value + 1)

  public fun isValid(): Boolean = value > 0

  public companion object {
    public val INVALID: SharedObjectId = SharedObjectId(0)
  }
}

public open class SharedObject(runtimeContext: RuntimeContext? = null) {
  @Volatile public var id: SharedObjectId = SharedObjectId.INVALID
    internal set

  private val contextRef = WeakReference(runtimeContext)

  public val runtimeContext: RuntimeContext?
    get() = contextRef.get()

  public open fun sharedObjectDidRelease() {}

  public open fun getAdditionalMemoryPressure(): Int = 0

  public fun emit(eventName: String, vararg args: Any?) {
    val ctx = runtimeContext ?: return
    if (!id.isValid()) return
    ctx.eventQueue.add(Triple(id, eventName, args.toList()))
  }

  override fun toString(): String = "${javaClass.simpleName}#${id.value}"
}

public open class SharedRef<RefType>(public val ref: RefType, runtimeContext: RuntimeContext? = null) : SharedObject(runtimeContext) {
  public open val nativeRefType: String = "unknown"

  override fun toString(): String = "SharedRef<$nativeRefType>(${ref?.let { it::class.simpleName }})"
}

public class RuntimeContext(public val appContext: AppContext) {
  internal val eventQueue = ArrayDeque<Triple<SharedObjectId, String, List<Any?>>>()
  public val registry: SharedObjectRegistry = SharedObjectRegistry(this)

  public fun drainEvents(): List<Triple<SharedObjectId, String, List<Any?>>> = eventQueue.toList().also { eventQueue.clear() }
}

public class SharedObjectRegistry(private val context: RuntimeContext) {
  private var currentId = SharedObjectId(1)
  private val pairs = mutableMapOf<SharedObjectId, SharedObject>()

  @Synchronized
  public fun add(obj: SharedObject): SharedObjectId {
    val id = currentId++
    obj.id = id
    pairs[id] = obj
    return id
  }

  @Synchronized
  public fun delete(id: SharedObjectId) {
    pairs.remove(id)?.let { removed ->
      removed.id = SharedObjectId.INVALID
      removed.sharedObjectDidRelease()
    }
  }

  @Synchronized public fun toNativeObject(id: SharedObjectId): SharedObject? = pairs[id]

  public inline fun <reified T : SharedObject> find(id: SharedObjectId): T? = toNativeObject(id) as? T

  @Synchronized public fun count(): Int = pairs.size

  @Synchronized
  public fun <T : SharedObject> all(type: KClass<T>): List<T> = pairs.values.filter { it::class.isSubclassOf(type) }.map {
    @Suppress("UNCHECKED_CAST")
    it as T
  }
}

public class AppContext(public val reactContext: Context) {
  private val activityProvider = CurrentActivityProvider()
  private val providers = HashMap<KClass<*>, Any>()
  public val runtime: RuntimeContext by lazy { RuntimeContext(this) }

  public val currentActivity: Activity?
    get() = activityProvider.current

  public val throwingActivity: Activity
    get() = currentActivity ?: throw MissingActivityException()

  public fun <T : Any> registerProvider(type: KClass<T>, provider: T) {
    providers[type] = provider
  }

  @Suppress("UNCHECKED_CAST")
  public fun <T : Any> provider(type: KClass<T>): T? = providers[type] as T?

  public inline fun <reified T : Any> provider(): T? = provider(T::class)

  public fun attach(application: Application) {
    application.registerActivityLifecycleCallbacks(activityProvider)
  }

  public fun hasPermission(permission: String): Boolean =
      reactContext.checkSelfPermission(permission) == PackageManager.PERMISSION_GRANTED
}

public class MissingActivityException : CodedException("Current activity is no longer available")

public open class CodedException(message: String?, cause: Throwable? = null) : Exception(message, cause) {
  public open val code: String
    get() = "ERR_" + javaClass.simpleName.removeSuffix("Exception").fold(StringBuilder()) { acc, c ->
      if (c.isUpperCase() && acc.isNotEmpty()) acc.append('_')
      acc.append(c.uppercaseChar())
    }
}

private class CurrentActivityProvider : Application.ActivityLifecycleCallbacks {
  private val resumed = WeakHashMap<Activity, Long>()
  private var counter = 0L

  val current: Activity?
    get() = synchronized(resumed) { resumed.maxByOrNull { it.value }?.key }

  override fun onActivityCreated(activity: Activity, savedInstanceState: Bundle?) = Unit

  override fun onActivityStarted(activity: Activity) = Unit

  override fun onActivityResumed(activity: Activity) {
    synchronized(resumed) { resumed[activity] = ++counter }
  }

  override fun onActivityPaused(activity: Activity) = Unit

  override fun onActivityStopped(activity: Activity) = Unit

  override fun onActivitySaveInstanceState(activity: Activity, outState: Bundle) = Unit

  override fun onActivityDestroyed(activity: Activity) {
    synchronized(resumed) { resumed.remove(activity) }
  }
}

public sealed class Outcome<out T> {
  public data class Success<out T>(val value: T) : Outcome<T>()

  public data class Failure(val exception: CodedException) : Outcome<Nothing>()

  public inline fun <R> map(transform: (T) -> R): Outcome<R> =
      when (this) {
        is Success -> Success(transform(value))
        is Failure -> this
      }

  public fun getOrThrow(): T =
      when (this) {
        is Success -> value
        is Failure -> throw exception
      }

  public companion object {
    public inline fun <T> of(block: () -> T): Outcome<T> =
        try {
          Success(block())
        } catch (e: CodedException) {
          Failure(e)
        } catch (e: Throwable) {
          Failure(CodedException(e.message, e))
        }
  }
}

public class ImageRef(bitmapBytes: ByteArray, context: RuntimeContext?) : SharedRef<ByteArray>(bitmapBytes, context) {
  override val nativeRefType: String = "image"

  public val width: Int
    get() = readInt(16)

  public val height: Int
    get() = readInt(20)

  private fun readInt(offset: Int): Int =
      if (ref.size < offset + 4) 0
      else (ref[offset].toInt() and 0xff shl 24) or (ref[offset + 1].toInt() and 0xff shl 16) or (ref[offset + 2].toInt() and 0xff shl 8) or (ref[offset + 3].toInt() and 0xff)

  override fun getAdditionalMemoryPressure(): Int = ref.size

  override fun sharedObjectDidRelease() {
    emit("release", width, height)
  }
}

public class ImageManipulator(private val appContext: AppContext) {
  private val actions = mutableListOf<(ByteArray) -> ByteArray>()

  public fun rotate(degrees: Int): ImageManipulator = apply {
    require(degrees % 90 == 0) { "Only multiples of 90 degrees are supported, got $degrees" }
    actions += { bytes -> bytes.copyOf() }
  }

  public fun crop(x: Int, y: Int, width: Int, height: Int): ImageManipulator = apply {
    if (width <= 0 || height <= 0) throw CodedException("Crop size must be positive: ${width}x$height")
    actions += { bytes -> bytes.copyOfRange(0, minOf(bytes.size, (x + 1) * (y + 1) * width * height)) }
  }

  public fun renderAsync(source: ImageRef, done: (Outcome<ImageRef>) -> Unit) {
    Thread {
          val result = Outcome.of { ImageRef(actions.fold(source.ref) { bytes, action -> action(bytes) }, appContext.runtime) }
          done(result.map { it.also { ref -> appContext.runtime.registry.add(ref) } })
        }
        .apply { name = "image-manipulator" }
        .start()
  }
}
