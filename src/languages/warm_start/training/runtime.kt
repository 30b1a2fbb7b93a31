// Training sample for the prediction caches: JVM-interop runtime code with
// native methods, static companions, deprecations, flags and listeners,
// written for this purpose.
@file:Suppress("DEPRECATION", "KotlinJniMissingFunction")

package org.example.runtime

import android.os.SystemClock
import android.util.Log
import java.io.Closeable
import java.io.IOException
import java.io.InputStream
import java.util.Collections
import java.util.concurrent.CopyOnWriteArrayList
import java.util.concurrent.Executor
import java.util.concurrent.Executors
import java.util.concurrent.ThreadFactory
import java.util.concurrent.TimeUnit
import java.util.concurrent.atomic.AtomicLong
import javax.annotation.concurrent.ThreadSafe

@Retention(AnnotationRetention.BINARY)
@Target(AnnotationTarget.CLASS, AnnotationTarget.FUNCTION, AnnotationTarget.FIELD, AnnotationTarget.CONSTRUCTOR)
annotation class KeepNative

@Retention(AnnotationRetention.SOURCE)
annotation class UnstableApi(val reason: String = "")

@KeepNative
public class HybridHandle private constructor(@field:KeepNative private val nativePointer: Long) : Closeable {
  @Volatile private var released = false

  public val isValid: Boolean
    get() = !released && nativePointer != 0L

  @KeepNative
  private external fun nativeRelease(pointer: Long)

  @KeepNative
  external fun nativeDescribe(): String

  @Throws(IllegalStateException::class)
  public fun requireValid(): HybridHandle {
    if (!isValid) throw IllegalStateException("Handle 0x${nativePointer.toString(16)} was released")
    return this
  }

  override fun close() {
    if (released) return
    released = true
    nativeRelease(nativePointer)
  }

  public companion object {
    init {
      NativeLoader.loadLibrary("examplejni")
    }

    @JvmStatic
    @KeepNative
    private external fun initHybrid(capacity: Int): Long

    @JvmStatic
    public fun create(capacity: Int = 16): HybridHandle = HybridHandle(initHybrid(capacity))
  }
}

public object NativeLoader {
  private val loaded: MutableSet<String> = Collections.synchronizedSet(HashSet())
  private var delegate: ((String) -> Unit)? = null

  @JvmStatic
  public fun setDelegate(loader: (String) -> Unit) {
    delegate = loader
  }

  @JvmStatic
  @Synchronized
  public fun loadLibrary(name: String): Boolean {
    if (!loaded.add(name)) return false
    val loader = delegate
    if (loader != null) loader(name) else System.loadLibrary(name)
    return true
  }

  @JvmStatic public fun isLoaded(name: String): Boolean = name in loaded
}

public interface FeatureFlagsProvider {
  public fun commonTestFlag(): Boolean

  public fun enableBridgelessArchitecture(): Boolean

  public fun enableLayoutAnimations(): Boolean

  public fun batchedUpdatesLimit(): Double

  public fun preventDoubleTextMeasure(): Boolean
}

public open class DefaultFeatureFlags : FeatureFlagsProvider {
  override fun commonTestFlag(): Boolean = false

  override fun enableBridgelessArchitecture(): Boolean = false

  override fun enableLayoutAnimations(): Boolean = true

  override fun batchedUpdatesLimit(): Double = 16.0

  override fun preventDoubleTextMeasure(): Boolean = true
}

public object FeatureFlags {
  private var accessor: FeatureFlagsProvider = DefaultFeatureFlags()
  private var accessed = false

  @JvmStatic public fun commonTestFlag(): Boolean = read { it.commonTestFlag() }

  @JvmStatic public fun enableBridgelessArchitecture(): Boolean = read { it.enableBridgelessArchitecture() }

  @JvmStatic public fun enableLayoutAnimations(): Boolean = read { it.enableLayoutAnimations() }

  @JvmStatic public fun batchedUpdatesLimit(): Double = read { it.batchedUpdatesLimit() }

  @JvmStatic public fun preventDoubleTextMeasure(): Boolean = read { it.preventDoubleTextMeasure() }

  @JvmStatic
  public fun override(provider: FeatureFlagsProvider) {
    check(!accessed) { "Feature flags were already read; overrides must come first" }
    accessor = provider
  }

  @JvmStatic
  @UnstableApi(reason = "tests only")
  public fun dangerouslyReset() {
    accessor = DefaultFeatureFlags()
    accessed = false
  }

  private inline fun <T> read(get: (FeatureFlagsProvider) -> T): T {
    accessed = true
    return get(accessor)
  }
}

@Deprecated(
    message = "Use EventDispatcher.dispatch with a typed event instead",
    replaceWith = ReplaceWith("dispatcher.dispatch(event)", "org.example.runtime.EventDispatcher"),
    level = DeprecationLevel.WARNING,
)
public interface LegacyEventListener {
  public fun onEvent(name: String, payload: Map<String, Any?>?)
}

public abstract class Event<T : Event<T>> protected constructor(
    @get:JvmName("getSurfaceId") public val surfaceId: Int,
    public val viewTag: Int,
) {
  public val timestampMs: Long = SystemClock.uptimeMillis()
  private var initialized = true

  public abstract val eventName: String

  public open fun canCoalesce(): Boolean = true

  public open fun coalescingKey(): Short = 0

  @Suppress("UNCHECKED_CAST")
  public open fun coalesce(other: Event<*>): T = (if (timestampMs >= other.timestampMs) this else other) as T

  public fun dispose() {
    initialized = false
    onDispose()
  }

  protected open fun onDispose(): Unit = Unit

  override fun toString(): String = "${javaClass.simpleName}($eventName, tag=$viewTag, surface=$surfaceId)"
}

public class ScrollEvent private constructor(surfaceId: Int, viewTag: Int, public val x: Int, public val y: Int) :
    Event<ScrollEvent>(surfaceId, viewTag) {
  override val eventName: String
    get() = EVENT_NAME

  override fun coalescingKey(): Short = ((x shl 16) xor y).toShort()

  public companion object {
    public const val EVENT_NAME: String = "topScroll"
    private val pool = ArrayDeque<ScrollEvent>(4)

    @JvmStatic
    public fun obtain(surfaceId: Int, viewTag: Int, x: Int, y: Int): ScrollEvent =
        synchronized(pool) { pool.removeFirstOrNull() }?.takeIf { it.x == x && it.y == y } ?: ScrollEvent(surfaceId, viewTag, x, y)
  }
}

@ThreadSafe
public class EventDispatcher(private val executor: Executor = Executors.newSingleThreadExecutor(NamedThreadFactory("events"))) {
  private val listeners = CopyOnWriteArrayList<(Event<*>) -> Unit>()
  private val legacyListeners = CopyOnWriteArrayList<LegacyEventListener>()
  private val pending = LinkedHashMap<Long, Event<*>>()
  private val dispatched = AtomicLong()

  public val dispatchedCount: Long
    get() = dispatched.get()

  public fun addListener(listener: (Event<*>) -> Unit): () -> Unit {
    listeners += listener
    return { listeners -= listener }
  }

  @Deprecated("Use addListener")
  public fun addLegacyListener(listener: LegacyEventListener) {
    legacyListeners.addIfAbsent(listener)
  }

  public fun dispatch(event: Event<*>) {
    val key = (event.viewTag.toLong() shl 32) or (event.eventName.hashCode().toLong() and 0xffffffffL)
    synchronized(pending) {
      val previous = pending[key]
      pending[key] = if (previous != null && event.canCoalesce() && previous.coalescingKey() == event.coalescingKey()) previous.coalesce(event) else event
    }
    executor.execute(::flush)
  }

  private fun flush() {
    val batch: List<Event<*>> =
        synchronized(pending) {
          val copy = pending.values.sortedBy { it.timestampMs }
          pending.clear()
          copy
        }
    for (event in batch) {
      listeners.forEach { listener ->
        try {
          listener(event)
        } catch (t: Throwable) {
          Log.w(TAG, "Listener threw while handling $event", t)
        }
      }
      legacyListeners.forEach { it.onEvent(event.eventName, null) }
      dispatched.incrementAndGet()
      event.dispose()
    }
  }

  private companion object {
    const val TAG: String = "EventDispatcher"
  }
}

public class NamedThreadFactory(private val prefix: String, private val daemon: Boolean = true) : ThreadFactory {
  private val counter = AtomicLong()

  override fun newThread(runnable: Runnable): Thread =
      Thread(runnable, "$prefix-${counter.incrementAndGet()}").apply {
        isDaemon = daemon
        uncaughtExceptionHandler = Thread.UncaughtExceptionHandler { thread, error -> Log.e(prefix, "Uncaught in ${thread.name}", error) }
      }
}

public class BundleReader(private val input: InputStream) : Closeable by input {
  private val header = ByteArray(12)

  @Throws(IOException::class)
  public fun readHeader(): Header {
    var read = 0
    while (read < header.size) {
      val n = input.read(header, read, header.size - read)
      if (n < 0) throw IOException("Bundle ends after $read of ${header.size} header bytes")
      read += n
    }
    val magic = readIntLE(0)
    if (magic != MAGIC) {
      throw IOException(String.format("Bad magic 0x%08x (expected 0x%08x)", magic, MAGIC))
    }
    return Header(version = readIntLE(4), moduleCount = readIntLE(8))
  }

  private fun readIntLE(offset: Int): Int =
      (header[offset].toInt() and 0xff) or
          ((header[offset + 1].toInt() and 0xff) shl 8) or
          ((header[offset + 2].toInt() and 0xff) shl 16) or
          ((header[offset + 3].toInt() and 0xff) shl 24)

  public data class Header(val version: Int, val moduleCount: Int) {
    val isSupported: Boolean
      get() = version in SUPPORTED_VERSIONS
  }

  public companion object {
    private const val MAGIC: Int = 0x4A53424E
    private val SUPPORTED_VERSIONS = 3..5
  }
}

public class Watchdog(private val timeoutMs: Long, private val onTimeout: Runnable) {
  @Volatile private var lastPing = SystemClock.uptimeMillis()
  private val executor = Executors.newSingleThreadScheduledExecutor(NamedThreadFactory("watchdog"))

  public fun start() {
    executor.scheduleWithFixedDelay(
        object : Runnable {
          override fun run() {
            val idle = SystemClock.uptimeMillis() - lastPing
            if (idle > timeoutMs) {
              Log.w("Watchdog", "No ping for ${idle}ms (limit ${timeoutMs}ms)")
              onTimeout.run()
              lastPing = SystemClock.uptimeMillis()
            }
          }
        },
        timeoutMs,
        timeoutMs / 2,
        TimeUnit.MILLISECONDS,
    )
  }

  public fun ping() {
    lastPing = SystemClock.uptimeMillis()
  }

  public fun stop(): Unit = executor.shutdownNow().let { }
}

internal fun Int.toHexColor(): String = "#" + Integer.toHexString(this).padStart(8, '0').uppercase()

internal fun parseColor(text: String): Int? {
  val hex = text.removePrefix("#")
  return when (hex.length) {
    6 -> hex.toLongOrNull(16)?.let { (0xff000000 or it).toInt() }
    8 -> hex.toLongOrNull(16)?.toInt()
    3 -> hex.map { "$it$it" }.joinToString("").toLongOrNull(16)?.let { (0xff000000 or it).toInt() }
    else -> null
  }
}

internal fun Double.toPixels(density: Float): Int = Math.round(this * density).toInt()

internal fun assertOnUiThread(message: String = "Expected to run on the UI thread") {
  if (BuildConfigHolder.DEBUG) {
    assert(Thread.currentThread().name == "main") { message }
  }
}

internal object BuildConfigHolder {
  @JvmField var DEBUG: Boolean = false
  @JvmField val VERSION: IntArray = intArrayOf(0, 76, 0)

  val versionString: String by lazy { VERSION.joinToString(".") }
}
