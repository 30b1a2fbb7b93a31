// Training sample for the prediction caches: view managers, native-style
// modules and registries as an Android library writes them, written for
// this purpose.
@file:JvmName("Widgets")
@file:Suppress("unused", "MemberVisibilityCanBePrivate")

package org.example.widgets

import android.content.Context
import android.graphics.Color
import android.graphics.Rect
import android.os.Handler
import android.os.Looper
import android.util.Log
import android.view.View
import android.view.ViewGroup
import android.widget.FrameLayout
import androidx.annotation.ColorInt
import androidx.annotation.UiThread
import androidx.annotation.VisibleForTesting
import java.util.concurrent.ConcurrentHashMap
import java.util.concurrent.atomic.AtomicInteger
import kotlin.math.max
import kotlin.math.roundToInt

/** Marks a setter that a layout description may call by [name]. */
@Target(AnnotationTarget.FUNCTION, AnnotationTarget.PROPERTY_SETTER)
@Retention(AnnotationRetention.RUNTIME)
@MustBeDocumented
annotation class Attribute(
    val name: String,
    val defaultInt: Int = 0,
    val defaultFloat: Float = Float.NaN,
    val defaultBoolean: Boolean = false,
    val customType: String = "",
)

/** Groups several attributes that share one setter. */
@Target(AnnotationTarget.FUNCTION)
@Retention(AnnotationRetention.RUNTIME)
annotation class AttributeGroup(val names: Array<String>, val defaultFloat: Float = 0f)

@Retention(AnnotationRetention.SOURCE)
annotation class ModuleName(val value: String, val needsEagerInit: Boolean = false)

interface Attributes {
    fun hasKey(key: String): Boolean
    fun getString(key: String): String?
    fun getDouble(key: String): Double
    fun getBoolean(key: String): Boolean
    fun getMap(key: String): Attributes?
    fun keys(): Set<String>
}

interface EventSink {
    fun emit(viewId: Int, name: String, payload: Map<String, Any?> = emptyMap())
}

/**
 * Base of every manager: creates the view, applies attributes and routes
 * commands. Subclasses override only what they need.
 *
 * @param T the view type the manager owns
 */
abstract class BaseViewManager<T : View> {
    abstract val name: String

    protected open val exportedConstants: Map<String, Any> get() = emptyMap()

    private val commandHandlers = mutableMapOf<String, (T, List<Any?>) -> Unit>()

    abstract fun createView(context: Context): T

    open fun onDropView(view: T) {
        view.setOnClickListener(null)
    }

    open fun onAfterUpdate(view: T) = Unit

    protected fun command(name: String, handler: (view: T, args: List<Any?>) -> Unit) {
        check(name !in commandHandlers) { "command $name registered twice" }
        commandHandlers[name] = handler
    }

    fun receiveCommand(view: T, commandId: String, args: List<Any?>) {
        val handler = commandHandlers[commandId]
            ?: throw IllegalArgumentException("Unknown command '$commandId' for ${this.name}")
        handler(view, args)
    }

    @UiThread
    fun updateAttributes(view: T, attributes: Attributes) {
        for (key in attributes.keys()) {
            applyAttribute(view, key, attributes)
        }
        onAfterUpdate(view)
    }

    protected abstract fun applyAttribute(view: T, key: String, attributes: Attributes)

    companion object {
        const val TAG = "BaseViewManager"
        private val nextTag = AtomicInteger(1)

        @JvmStatic
        fun newTag(): Int = nextTag.getAndIncrement()

        internal fun dp(context: Context, value: Float): Int =
            (value * context.resources.displayMetrics.density).roundToInt()
    }
}

class ToggleView(context: Context) : FrameLayout(context) {
    var checked: Boolean = false
        set(value) {
            if (field == value) return
            field = value
            refreshDrawableState()
            listener?.invoke(value)
        }

    @ColorInt
    var trackColorOn: Int = Color.GREEN

    @ColorInt
    var trackColorOff: Int = Color.LTGRAY

    var thumbTint: Int? = null
        private set

    var listener: ((Boolean) -> Unit)? = null

    fun setThumbTint(@ColorInt color: Int?) {
        thumbTint = color
        invalidate()
    }

    fun toggle() {
        checked = !checked
    }

    override fun toString(): String = "ToggleView(checked=$checked, on=#${Integer.toHexString(trackColorOn)})"
}

class ToggleManager(private val events: EventSink) : BaseViewManager<ToggleView>() {
    override val name: String = REACT_CLASS

    override val exportedConstants: Map<String, Any>
        get() = mapOf("defaultOn" to Color.GREEN, "defaultOff" to Color.LTGRAY)

    init {
        command("toggle") { view, _ -> view.toggle() }
        command("setChecked") { view, args ->
            val value = args.firstOrNull() as? Boolean ?: return@command
            view.checked = value
        }
    }

    override fun createView(context: Context): ToggleView =
        ToggleView(context).apply {
            listener = { isOn -> events.emit(id, "onChange", mapOf("value" to isOn, "target" to id)) }
        }

    @Attribute(name = "value", defaultBoolean = false)
    fun setValue(view: ToggleView, value: Boolean) {
        view.listener.let { saved ->
            view.listener = null
            view.checked = value
            view.listener = saved
        }
    }

    @Attribute(name = "trackColorOn", customType = "Color")
    fun setTrackColorOn(view: ToggleView, color: Int?) {
        view.trackColorOn = color ?: Color.GREEN
    }

    @Attribute(name = "trackColorOff", customType = "Color")
    fun setTrackColorOff(view: ToggleView, color: Int?) {
        view.trackColorOff = color ?: Color.LTGRAY
    }

    @AttributeGroup(names = ["padding", "paddingTop", "paddingBottom"], defaultFloat = Float.NaN)
    fun setPadding(view: ToggleView, index: Int, value: Float) {
        val px = if (value.isNaN()) 0 else dp(view.context, value)
        when (index) {
            0 -> view.setPadding(px, px, px, px)
            1 -> view.setPadding(view.paddingLeft, px, view.paddingRight, view.paddingBottom)
            2 -> view.setPadding(view.paddingLeft, view.paddingTop, view.paddingRight, px)
            else -> Log.w(TAG, "unexpected padding index $index")
        }
    }

    override fun applyAttribute(view: ToggleView, key: String, attributes: Attributes) {
        when (key) {
            "value" -> setValue(view, attributes.getBoolean(key))
            "trackColorOn" -> setTrackColorOn(view, attributes.getDouble(key).toInt())
            "trackColorOff" -> setTrackColorOff(view, attributes.getDouble(key).toInt())
            "thumbTint", "thumbColor" -> view.setThumbTint(
                if (attributes.hasKey(key)) attributes.getDouble(key).toInt() else null,
            )
            "disabled" -> view.isEnabled = !attributes.getBoolean(key)
            in PADDING_KEYS -> setPadding(view, PADDING_KEYS.indexOf(key), attributes.getDouble(key).toFloat())
            else -> Log.d(TAG, "ignored attribute $key on $name")
        }
    }

    companion object {
        const val REACT_CLASS = "NativeToggle"
        private val PADDING_KEYS = listOf("padding", "paddingTop", "paddingBottom")
    }
}

class OverlayView(context: Context) : View(context) {
    data class Highlight(val id: Int, val rect: Rect, @ColorInt val color: Int, val label: String? = null)

    private val highlights = LinkedHashMap<Int, Highlight>()
    private var fadeOut: Runnable? = null

    fun show(items: Collection<Highlight>, durationMs: Long = 2_000L) {
        items.forEach { highlights[it.id] = it }
        fadeOut?.let(::removeCallbacks)
        fadeOut = Runnable {
            highlights.clear()
            invalidate()
        }.also { postDelayed(it, durationMs) }
        invalidate()
    }

    fun clear(ids: IntArray? = null) {
        if (ids == null) highlights.clear() else ids.forEach { highlights.remove(it) }
        invalidate()
    }

    val count: Int
        get() = highlights.size

    val bounds: Rect
        get() = highlights.values.fold(Rect()) { acc, h -> acc.apply { union(h.rect) } }
}

class OverlayManager : BaseViewManager<OverlayView>() {
    override val name = "DebugOverlay"

    init {
        command("highlight") { view, args ->
            @Suppress("UNCHECKED_CAST")
            val raw = args.getOrNull(0) as? List<Map<String, Any?>> ?: emptyList()
            val items = raw.mapIndexedNotNull { index, entry ->
                val left = (entry["x"] as? Number)?.toInt() ?: return@mapIndexedNotNull null
                val top = (entry["y"] as? Number)?.toInt() ?: return@mapIndexedNotNull null
                val width = (entry["width"] as? Number)?.toInt() ?: 0
                val height = (entry["height"] as? Number)?.toInt() ?: 0
                OverlayView.Highlight(
                    id = (entry["id"] as? Number)?.toInt() ?: index,
                    rect = Rect(left, top, left + width, top + height),
                    color = (entry["color"] as? Number)?.toInt() ?: Color.RED,
                    label = entry["label"]?.toString(),
                )
            }
            view.show(items)
        }
        command("clear") { view, args ->
            val ids = (args.firstOrNull() as? List<*>)?.filterIsInstance<Number>()?.map { it.toInt() }
            view.clear(ids?.toIntArray())
        }
    }

    override fun createView(context: Context) = OverlayView(context)

    override fun applyAttribute(view: OverlayView, key: String, attributes: Attributes) {
        if (key == "visible") view.visibility = if (attributes.getBoolean(key)) View.VISIBLE else View.GONE
    }
}

/** A native module: a named object exposing methods and constants to scripts. */
abstract class NativeModule(protected val context: Context) {
    abstract val moduleName: String
    open fun initialize() {}
    open fun invalidate() {}
    open fun constants(): Map<String, Any?> = emptyMap()
}

fun interface Callback {
    fun invoke(vararg args: Any?)
}

@ModuleName("Appearance", needsEagerInit = true)
class AppearanceModule(
    context: Context,
    private val overrideScheme: (() -> String?)? = null,
) : NativeModule(context) {
    override val moduleName get() = NAME

    private var lastScheme: String = "light"
    private val listeners = mutableListOf<(String) -> Unit>()

    private fun currentScheme(): String {
        overrideScheme?.invoke()?.let { return it }
        val mode = context.resources.configuration.uiMode and UI_MODE_NIGHT_MASK
        return when (mode) {
            UI_MODE_NIGHT_YES -> "dark"
            UI_MODE_NIGHT_NO, UI_MODE_NIGHT_UNDEFINED -> "light"
            else -> "light"
        }
    }

    fun getColorScheme(): String = currentScheme()

    fun setColorScheme(style: String) {
        val mode = when (style) {
            "dark" -> MODE_NIGHT_YES
            "light" -> MODE_NIGHT_NO
            "unspecified" -> MODE_NIGHT_FOLLOW_SYSTEM
            else -> throw IllegalArgumentException("unknown color scheme \"$style\"")
        }
        Log.i(NAME, "night mode -> $mode")
    }

    fun addListener(listener: (String) -> Unit) {
        listeners += listener
    }

    fun removeListeners(count: Double) {
        repeat(count.toInt().coerceAtMost(listeners.size)) { listeners.removeAt(listeners.lastIndex) }
    }

    fun onConfigurationChanged() {
        val scheme = currentScheme()
        if (scheme != lastScheme) {
            lastScheme = scheme
            listeners.toList().forEach { it(scheme) }
        }
    }

    override fun constants(): Map<String, Any?> = buildMap {
        put("initialScheme", currentScheme())
        put("supportsDark", true)
    }

    private companion object {
        const val NAME = "Appearance"
        const val UI_MODE_NIGHT_MASK = 0x30
        const val UI_MODE_NIGHT_UNDEFINED = 0x00
        const val UI_MODE_NIGHT_NO = 0x10
        const val UI_MODE_NIGHT_YES = 0x20
        const val MODE_NIGHT_NO = 1
        const val MODE_NIGHT_YES = 2
        const val MODE_NIGHT_FOLLOW_SYSTEM = -1
    }
}

/** Holds modules by name; creation is lazy and happens once. */
class ModuleRegistry(private val context: Context) {
    private class Holder(val name: String, private val factory: (Context) -> NativeModule) {
        @Volatile
        private var instance: NativeModule? = null

        val isCreated: Boolean get() = instance != null

        fun get(context: Context): NativeModule =
            instance ?: synchronized(this) {
                instance ?: factory(context).also {
                    it.initialize()
                    instance = it
                }
            }

        fun dispose() {
            instance?.invalidate()
            instance = null
        }
    }

    private val holders = ConcurrentHashMap<String, Holder>()

    fun register(name: String, factory: (Context) -> NativeModule) {
        val previous = holders.putIfAbsent(name, Holder(name, factory))
        require(previous == null) { "Module $name is already registered" }
    }

    operator fun get(name: String): NativeModule? = holders[name]?.get(context)

    operator fun contains(name: String): Boolean = name in holders

    fun <M : NativeModule> require(name: String, type: Class<M>): M {
        val module = get(name) ?: error("No module named $name")
        return type.cast(module)
    }

    inline fun <reified M : NativeModule> require(name: String): M = require(name, M::class.java)

    val createdNames: List<String>
        get() = holders.values.filter { it.isCreated }.map { it.name }.sorted()

    fun merge(other: ModuleRegistry) {
        for ((name, holder) in other.holders) {
            if (holders.containsKey(name)) {
                Log.w(BaseViewManager.TAG, "module $name overridden by a later package")
            }
            holders[name] = holder
        }
    }

    @VisibleForTesting
    internal fun disposeAll() {
        holders.values.forEach(Holder::dispose)
        holders.clear()
    }
}

/** Orders children for accessibility traversal by the keys they declare. */
object TraversalOrder {
    private const val ORDER_KEY = 0x7f0a0001

    fun apply(root: ViewGroup, order: List<String>) {
        if (order.isEmpty()) return
        val byKey = HashMap<String, View>(order.size)
        val pending = ArrayDeque<View>().apply { add(root) }
        while (pending.isNotEmpty()) {
            val view = pending.removeFirst()
            (view.getTag(ORDER_KEY) as? String)?.takeIf { it in order }?.let { byKey[it] = view }
            if (view is ViewGroup) {
                for (i in 0 until view.childCount) pending.addLast(view.getChildAt(i))
            }
        }
        var previous: View? = null
        for (key in order) {
            val view = byKey[key] ?: continue
            previous?.let { view.accessibilityTraversalAfter = it.id }
            previous = view
        }
    }

    fun restore(root: ViewGroup) {
        val stack = ArrayList<View>()
        stack.add(root)
        while (stack.isNotEmpty()) {
            val view = stack.removeAt(stack.size - 1)
            view.accessibilityTraversalAfter = View.NO_ID
            if (view is ViewGroup) (0 until view.childCount).mapTo(stack) { view.getChildAt(it) }
        }
    }
}

internal class MainThreadQueue {
    private val handler by lazy { Handler(Looper.getMainLooper()) }
    private val queued = mutableListOf<() -> Unit>()
    private var scheduled = false

    fun post(action: () -> Unit) = synchronized(queued) {
        queued.add(action)
        if (!scheduled) {
            scheduled = true
            handler.post(::drain)
        }
    }

    private fun drain() {
        val batch = synchronized(queued) {
            scheduled = false
            queued.toList().also { queued.clear() }
        }
        batch.forEach { action ->
            try {
                action()
            } catch (e: RuntimeException) {
                Log.e(BaseViewManager.TAG, "queued action failed", e)
            }
        }
    }
}

fun View.measuredArea(): Int = max(0, measuredWidth) * max(0, measuredHeight)

val View.isLaidOutAndVisible: Boolean
    get() = isLaidOut && visibility == View.VISIBLE && alpha > 0f
