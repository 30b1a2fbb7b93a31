// Training sample for the prediction caches: an Android-style native bridge
// with modules, promises, view managers and event emitters, written for this
// purpose.
@file:Suppress("unused", "MemberVisibilityCanBePrivate")
@file:JvmName("BridgeSupport")

package org.example.bridge

import android.app.Activity
import android.content.Context
import android.content.Intent
import android.graphics.Color
import android.os.Bundle
import android.os.Handler
import android.os.Looper
import android.util.Log
import android.view.View
import android.view.ViewGroup
import android.widget.FrameLayout
import androidx.annotation.UiThread
import androidx.annotation.VisibleForTesting
import java.lang.ref.WeakReference
import java.util.concurrent.ConcurrentHashMap
import java.util.concurrent.atomic.AtomicBoolean
import java.util.concurrent.atomic.AtomicInteger
import kotlin.jvm.Volatile

@Target(AnnotationTarget.FUNCTION)
@Retention(AnnotationRetention.RUNTIME)
annotation class BridgeMethod(val isBlocking: Boolean = false, val name: String = "")

@Target(AnnotationTarget.CLASS)
@Retention(AnnotationRetention.RUNTIME)
annotation class BridgeModule(val name: String, val needsEagerInit: Boolean = false)

@Target(AnnotationTarget.PROPERTY, AnnotationTarget.FUNCTION, AnnotationTarget.VALUE_PARAMETER)
annotation class ViewProp(val name: String, val defaultInt: Int = 0, val customType: String = "")

interface Callback {
  fun invoke(vararg args: Any?)
}

interface Promise {
  fun resolve(value: Any?)

  fun reject(code: String, message: String?, cause: Throwable? = null)

  fun reject(cause: Throwable) = reject("E_UNEXPECTED", cause.message, cause)
}

interface ReadableMap {
  fun hasKey(name: String): Boolean

  fun isNull(name: String): Boolean

  fun getString(name: String): String?

  fun getInt(name: String): Int

  fun getDouble(name: String): Double

  fun getBoolean(name: String): Boolean

  fun getMap(name: String): ReadableMap?

  fun getArray(name: String): ReadableArray?

  fun keySetIterator(): Iterator<String>

  fun toHashMap(): HashMap<String, Any?>
}

interface ReadableArray {
  fun size(): Int

  fun getString(index: Int): String?

  fun getInt(index: Int): Int

  fun getMap(index: Int): ReadableMap?

  fun toArrayList(): ArrayList<Any?>
}

interface WritableMap : ReadableMap {
  fun putString(key: String, value: String?)

  fun putInt(key: String, value: Int)

  fun putDouble(key: String, value: Double)

  fun putBoolean(key: String, value: Boolean)

  fun putNull(key: String)

  fun putMap(key: String, value: ReadableMap?)

  fun putArray(key: String, value: ReadableArray?)
}

open class BridgeContext(base: Context) {
  private val activityRef = AtomicReferenceHolder<Activity>()
  private val listeners = mutableListOf<LifecycleListener>()
  val applicationContext: Context = base.applicationContext

  val currentActivity: Activity?
    get() = activityRef.get()

  fun hasActiveInstance(): Boolean = currentActivity != null && !isDestroyed

  @Volatile
  var isDestroyed: Boolean = false
    private set

  fun addLifecycleListener(listener: LifecycleListener) {
    synchronized(listeners) { listeners.add(listener) }
    if (currentActivity != null) {
      runOnUiThread { listener.onHostResume() }
    }
  }

  fun removeLifecycleListener(listener: LifecycleListener) {
    synchronized(listeners) { listeners.remove(listener) }
  }

  internal fun onHostResume(activity: Activity?) {
    activityRef.set(activity)
    val copy = synchronized(listeners) { listeners.toList() }
    for (listener in copy) {
      try {
        listener.onHostResume()
      } catch (e: RuntimeException) {
        Log.e(TAG, "Listener ${listener.javaClass.simpleName} failed on resume", e)
      }
    }
  }

  internal fun onHostDestroy() {
    isDestroyed = true
    synchronized(listeners) { listeners.toList() }.forEach { it.onHostDestroy() }
    activityRef.set(null)
  }

  fun runOnUiThread(block: () -> Unit) {
    if (Looper.myLooper() == Looper.getMainLooper()) block() else mainHandler.post(block)
  }

  companion object {
    private const val TAG = "BridgeContext"
    private val mainHandler by lazy { Handler(Looper.getMainLooper()) }
  }
}

class AtomicReferenceHolder<T : Any> {
  @Volatile private var ref: WeakReference<T>? = null

  fun get(): T? = ref?.get()

  fun set(value: T?) {
    ref = value?.let { WeakReference(it) }
  }
}

interface LifecycleListener {
  fun onHostResume() {}

  fun onHostPause() {}

  fun onHostDestroy() {}
}

abstract class BaseBridgeModule(protected val context: BridgeContext) {
  abstract val name: String

  open val constants: Map<String, Any?>
    get() = emptyMap()

  open fun initialize() = Unit

  open fun invalidate() = Unit

  protected fun emit(eventName: String, params: Map<String, Any?>? = null) {
    EventEmitterRegistry.forContext(context)?.emit(eventName, params)
  }
}

@BridgeModule(name = DeviceInfoModule.NAME, needsEagerInit = true)
class DeviceInfoModule(context: BridgeContext) : BaseBridgeModule(context), LifecycleListener {
  private val fontScale = AtomicInteger(100)
  private var lastOrientation: String? = null

  override val name: String
    get() = NAME

  override val constants: Map<String, Any?>
    get() =
        mapOf(
            "brand" to "generic",
            "model" to "emulator",
            "fontScale" to fontScale.get() / 100.0,
            "isTablet" to isTablet(),
            "screen" to mapOf("width" to 1080, "height" to 1920, "scale" to 2.75),
        )

  override fun initialize() {
    context.addLifecycleListener(this)
  }

  override fun invalidate() {
    context.removeLifecycleListener(this)
    super.invalidate()
  }

  override fun onHostResume() {
    val orientation = currentOrientation()
    if (orientation != lastOrientation) {
      lastOrientation = orientation
      emit("orientationDidChange", mapOf("orientation" to orientation))
    }
  }

  @BridgeMethod(isBlocking = true)
  fun getFontScaleSync(): Double = fontScale.get() / 100.0

  @BridgeMethod
  fun setFontScale(scale: Double, promise: Promise) {
    if (scale <= 0.0 || scale.isNaN()) {
      promise.reject("E_INVALID_SCALE", "Font scale must be positive, got $scale")
      return
    }
    fontScale.set((scale * 100).toInt())
    promise.resolve(null)
  }

  private fun isTablet(): Boolean {
    val metrics = context.applicationContext.resources.displayMetrics
    val widthInches = metrics.widthPixels / metrics.xdpi
    val heightInches = metrics.heightPixels / metrics.ydpi
    return Math.sqrt((widthInches * widthInches + heightInches * heightInches).toDouble()) >= 7.0
  }

  private fun currentOrientation(): String =
      when (context.applicationContext.resources.configuration.orientation) {
        1 -> "portrait"
        2 -> "landscape"
        else -> "unknown"
      }

  companion object {
    const val NAME = "DeviceInfo"
  }
}

@BridgeModule(name = "Clipboard")
internal class ClipboardModule(context: BridgeContext) : BaseBridgeModule(context) {
  private var text: String? = null

  override val name = "Clipboard"

  @BridgeMethod
  fun getString(promise: Promise) {
    try {
      promise.resolve(text ?: "")
    } catch (e: Exception) {
      promise.reject(e)
    }
  }

  @BridgeMethod
  fun setString(value: String?) {
    text = value
  }

  @BridgeMethod
  fun hasString(promise: Promise) = promise.resolve(!text.isNullOrEmpty())
}

object EventEmitterRegistry {
  private val emitters = ConcurrentHashMap<BridgeContext, EventEmitter>()

  fun forContext(context: BridgeContext): EventEmitter? = emitters[context]

  fun register(context: BridgeContext, emitter: EventEmitter) {
    emitters.putIfAbsent(context, emitter)
  }

  fun unregister(context: BridgeContext) {
    emitters.remove(context)?.close()
  }
}

class EventEmitter(private val sink: (String, Map<String, Any?>?) -> Unit) : AutoCloseable {
  private val closed = AtomicBoolean(false)
  private val counts = HashMap<String, Int>()

  fun emit(name: String, params: Map<String, Any?>?) {
    if (closed.get()) return
    synchronized(counts) { counts[name] = (counts[name] ?: 0) + 1 }
    sink(name, params)
  }

  fun countOf(name: String): Int = synchronized(counts) { counts.getOrDefault(name, 0) }

  override fun close() {
    closed.set(true)
  }
}

abstract class SimpleViewManager<T : View> {
  abstract fun getName(): String

  protected abstract fun createViewInstance(context: BridgeContext): T

  open fun onDropViewInstance(view: T) {}

  open fun getExportedCustomDirectEventTypeConstants(): Map<String, Any>? = null

  fun createView(context: BridgeContext): T = createViewInstance(context).also { it.tag = getName() }
}

class BadgeView(context: Context) : FrameLayout(context) {
  var count: Int = 0
    set(value) {
      if (field == value) return
      field = value
      contentDescription = if (value == 0) null else "$value unread"
      invalidate()
    }

  var tint: Int = Color.RED
  var maxCount: Int = 99

  val label: String
    get() = if (count > maxCount) "$maxCount+" else count.toString()
}

class BadgeViewManager : SimpleViewManager<BadgeView>() {
  override fun getName() = REACT_CLASS

  override fun createViewInstance(context: BridgeContext): BadgeView = BadgeView(context.applicationContext)

  @ViewProp(name = "count", defaultInt = 0)
  fun setCount(view: BadgeView, count: Int) {
    view.count = count.coerceAtLeast(0)
  }

  @ViewProp(name = "tint", customType = "Color")
  fun setTint(view: BadgeView, color: Int?) {
    view.tint = color ?: Color.RED
  }

  @ViewProp(name = "maxCount", defaultInt = 99)
  fun setMaxCount(view: BadgeView, max: Int) {
    view.maxCount = max
  }

  override fun getExportedCustomDirectEventTypeConstants(): Map<String, Any> =
      mapOf("topBadgePress" to mapOf("registrationName" to "onBadgePress"))

  companion object {
    const val REACT_CLASS = "ExampleBadge"
  }
}

/** Reads typed values out of a map sent from script, with defaults. */
fun ReadableMap.optString(key: String, fallback: String = ""): String =
    if (hasKey(key) && !isNull(key)) getString(key) ?: fallback else fallback

fun ReadableMap.optInt(key: String, fallback: Int = 0): Int = if (hasKey(key) && !isNull(key)) getInt(key) else fallback

fun ReadableMap.optBoolean(key: String): Boolean? = if (hasKey(key) && !isNull(key)) getBoolean(key) else null

inline fun <reified T> ReadableMap.optEnum(key: String, fallback: T): T where T : Enum<T> {
  val raw = optString(key)
  return enumValues<T>().firstOrNull { it.name.equals(raw, ignoreCase = true) } ?: fallback
}

fun ReadableArray.strings(): List<String> = (0 until size()).mapNotNull { getString(it) }

fun ReadableArray.maps(): Sequence<ReadableMap> = sequence {
  for (i in 0 until size()) {
    getMap(i)?.let { yield(it) }
  }
}

fun Bundle.toMap(): Map<String, Any?> = keySet().associateWith { key -> @Suppress("DEPRECATION") get(key) }

enum class ImportanceLevel(val code: Int) {
  LOW(1),
  DEFAULT(3),
  HIGH(4);

  companion object {
    fun fromCode(code: Int): ImportanceLevel = values().find { it.code == code } ?: DEFAULT
  }
}

data class NotificationRequest(
    val id: String,
    val title: String,
    val body: String? = null,
    val importance: ImportanceLevel = ImportanceLevel.DEFAULT,
    val data: Map<String, Any?> = emptyMap(),
    val triggerAtMillis: Long? = null,
) {
  val isScheduled get() = triggerAtMillis != null

  fun withData(vararg pairs: Pair<String, Any?>) = copy(data = data + pairs)
}

class NotificationsModule(context: BridgeContext) : BaseBridgeModule(context) {
  private val pending = LinkedHashMap<String, NotificationRequest>()
  private val nextId = AtomicInteger()

  override val name: String = "Notifications"

  @BridgeMethod
  fun schedule(options: ReadableMap, promise: Promise) {
    val title = options.optString("title")
    if (title.isBlank()) {
      promise.reject("E_NO_TITLE", "A notification needs a title")
      return
    }
    val request =
        NotificationRequest(
            id = options.optString("id").ifEmpty { "n${nextId.incrementAndGet()}" },
            title = title,
            body = options.getString("body").takeUnless { options.isNull("body") },
            importance = ImportanceLevel.fromCode(options.optInt("importance", 3)),
            triggerAtMillis = if (options.hasKey("at")) options.getDouble("at").toLong() else null,
        )
    synchronized(pending) { pending[request.id] = request }
    emit("notificationScheduled", mapOf("id" to request.id, "scheduled" to request.isScheduled))
    promise.resolve(request.id)
  }

  @BridgeMethod
  fun cancel(id: String, promise: Promise) {
    val removed = synchronized(pending) { pending.remove(id) }
    when {
      removed == null -> promise.reject("E_NOT_FOUND", "No notification with id '$id'")
      removed.isScheduled -> promise.resolve(true)
      else -> promise.resolve(false)
    }
  }

  @VisibleForTesting
  internal fun pendingIds(): List<String> = synchronized(pending) { pending.keys.toList() }

  @UiThread
  fun openSettings(activity: Activity?) {
    val intent =
        Intent("android.settings.APP_NOTIFICATION_SETTINGS").apply {
          putExtra("android.provider.extra.APP_PACKAGE", context.applicationContext.packageName)
          addFlags(Intent.FLAG_ACTIVITY_NEW_TASK)
        }
    (activity ?: context.currentActivity)?.startActivity(intent)
        ?: context.applicationContext.startActivity(intent)
  }
}

class ViewRegistry {
  private val views = SparseRegistry<View>()

  fun add(tag: Int, view: View) = views.put(tag, view)

  fun resolve(tag: Int): View = views[tag] ?: throw IllegalViewOperationException("No view for tag $tag")

  fun <V : View> resolveAs(tag: Int, type: Class<V>): V {
    val view = resolve(tag)
    return type.cast(view) ?: error("View $tag is a ${view.javaClass.name}, not ${type.name}")
  }

  fun removeChildren(parentTag: Int) {
    val parent = resolve(parentTag) as? ViewGroup ?: return
    for (index in parent.childCount - 1 downTo 0) {
      parent.removeViewAt(index)
    }
  }
}

class IllegalViewOperationException(message: String, cause: Throwable? = null) : RuntimeException(message, cause)

class SparseRegistry<V : Any> : Iterable<Pair<Int, V>> {
  private var keys = IntArray(8)
  private var values = arrayOfNulls<Any>(8)
  var size = 0
    private set

  operator fun get(key: Int): V? {
    val i = indexOf(key)
    @Suppress("UNCHECKED_CAST")
    return if (i >= 0) values[i] as V else null
  }

  fun put(key: Int, value: V) {
    val i = indexOf(key)
    if (i >= 0) {
      values[i] = value
      return
    }
    if (size == keys.size) {
      keys = keys.copyOf(size * 2)
      values = values.copyOf(size * 2)
    }
    keys[size] = key
    values[size++] = value
  }

  private fun indexOf(key: Int): Int {
    for (i in 0 until size) if (keys[i] == key) return i
    return -1
  }

  override fun iterator(): Iterator<Pair<Int, V>> =
      (0 until size).asSequence().map { i -> keys[i] to @Suppress("UNCHECKED_CAST") (values[i] as V) }.iterator()
}
