// Training sample for the prediction caches: explicit-visibility library code
// for a UI operation queue, surfaces, interop listeners and property maps,
// written for this purpose.
@file:OptIn(ExperimentalApi::class)

package org.example.uimanager

import android.os.Trace
import android.view.View
import androidx.annotation.AnyThread
import androidx.annotation.GuardedBy
import androidx.annotation.UiThread
import androidx.annotation.WorkerThread
import java.util.ArrayDeque
import java.util.concurrent.ConcurrentLinkedQueue
import java.util.concurrent.locks.ReentrantLock
import kotlin.concurrent.withLock

@RequiresOptIn(message = "This API is experimental and may change without notice", level = RequiresOptIn.Level.WARNING)
@Retention(AnnotationRetention.BINARY)
public annotation class ExperimentalApi

@Target(AnnotationTarget.CLASS, AnnotationTarget.FUNCTION, AnnotationTarget.PROPERTY)
public annotation class ThreadConfined(val value: String) {
  public companion object {
    public const val UI: String = "UI"
    public const val ANY: String = "ANY"
  }
}

public object ViewProps {
  public const val WIDTH: String = "width"
  public const val HEIGHT: String = "height"
  public const val MARGIN: String = "margin"
  public const val MARGIN_TOP: String = "marginTop"
  public const val MARGIN_BOTTOM: String = "marginBottom"
  public const val BACKGROUND_COLOR: String = "backgroundColor"
  public const val Z_INDEX: String = "zIndex"
  public const val DISPLAY: String = "display"

  private val LAYOUT_ONLY_PROPS: Set<String> = hashSetOf(WIDTH, HEIGHT, MARGIN, MARGIN_TOP, MARGIN_BOTTOM, DISPLAY)

  @JvmStatic
  public fun isLayoutOnly(props: PropertyMap, name: String): Boolean =
      when {
        name in LAYOUT_ONLY_PROPS -> true
        name == BACKGROUND_COLOR -> props.getInt(name, 0) == 0
        else -> false
      }
}

public class PropertyMap(private val backing: Map<String, Any?>) : Iterable<Map.Entry<String, Any?>> {
  public fun hasKey(name: String): Boolean = backing.containsKey(name)

  public fun isNull(name: String): Boolean = backing[name] == null

  public fun getInt(name: String, fallback: Int): Int = (backing[name] as? Number)?.toInt() ?: fallback

  public fun getFloat(name: String, fallback: Float): Float = (backing[name] as? Number)?.toFloat() ?: fallback

  public fun getString(name: String): String? = backing[name] as? String

  public fun getBoolean(name: String, fallback: Boolean): Boolean = backing[name] as? Boolean ?: fallback

  override fun iterator(): Iterator<Map.Entry<String, Any?>> = backing.entries.iterator()

  override fun toString(): String = "{ " + backing.entries.joinToString { "${it.key}: ${it.value}" } + " }"
}

public sealed interface MountItem {
  public val surfaceId: Int

  public fun execute(manager: MountingManager)

  public data class Create(override val surfaceId: Int, val tag: Int, val component: String, val props: PropertyMap?) : MountItem {
    override fun execute(manager: MountingManager) {
      manager.createView(surfaceId, component, tag, props)
    }
  }

  public data class Insert(override val surfaceId: Int, val parentTag: Int, val tag: Int, val index: Int) : MountItem {
    override fun execute(manager: MountingManager): Unit = manager.addViewAt(surfaceId, parentTag, tag, index)
  }

  public data class Remove(override val surfaceId: Int, val parentTag: Int, val tag: Int) : MountItem {
    override fun execute(manager: MountingManager) {
      manager.removeView(surfaceId, parentTag, tag)
    }
  }

  public data class UpdateProps(override val surfaceId: Int, val tag: Int, val props: PropertyMap) : MountItem {
    override fun execute(manager: MountingManager) {
      manager.updateProps(surfaceId, tag, props)
    }
  }
}

public interface MountingManager {
  public fun createView(surfaceId: Int, component: String, tag: Int, props: PropertyMap?)

  public fun addViewAt(surfaceId: Int, parentTag: Int, tag: Int, index: Int)

  public fun removeView(surfaceId: Int, parentTag: Int, tag: Int)

  public fun updateProps(surfaceId: Int, tag: Int, props: PropertyMap)

  public fun isSurfaceStopped(surfaceId: Int): Boolean = false
}

public class MountItemDispatcher(private val manager: MountingManager, private val onError: (Throwable) -> Unit = { throw it }) {
  private val lock = ReentrantLock()

  @GuardedBy("lock") private val items = ArrayDeque<MountItem>()
  private val preMountItems = ConcurrentLinkedQueue<MountItem.Create>()
  private var inDispatch = false
  private var reDispatchCounter = 0

  @AnyThread
  public fun addMountItem(item: MountItem) {
    lock.withLock { items.add(item) }
  }

  @AnyThread
  public fun addPreMountItem(item: MountItem.Create) {
    if (!manager.isSurfaceStopped(item.surfaceId)) preMountItems.add(item)
  }

  @UiThread
  @ThreadConfined(ThreadConfined.UI)
  public fun tryDispatch(): Boolean {
    if (inDispatch) return false
    val didDispatch =
        try {
          inDispatch = true
          dispatchItems()
        } finally {
          inDispatch = false
        }
    if (reDispatchCounter < MAX_REDISPATCH && hasPending()) {
      reDispatchCounter++
      tryDispatch()
    }
    reDispatchCounter = 0
    return didDispatch
  }

  private fun hasPending(): Boolean = lock.withLock { items.isNotEmpty() }

  private fun dispatchItems(): Boolean {
    val batch = lock.withLock { ArrayList(items).also { items.clear() } }
    if (batch.isEmpty()) return false
    Trace.beginSection("MountItemDispatcher::mountViews (${batch.size} items)")
    try {
      drainPreMount()
      for (item in batch) {
        if (manager.isSurfaceStopped(item.surfaceId)) continue
        try {
          item.execute(manager)
        } catch (e: RetryableMountingLayerException) {
          if (e.retries < 1) addMountItem(item) else onError(e)
        } catch (e: Throwable) {
          onError(IllegalStateException("Failed to execute $item", e))
        }
      }
    } finally {
      Trace.endSection()
    }
    return true
  }

  @WorkerThread
  private fun drainPreMount() {
    while (true) {
      val item = preMountItems.poll() ?: break
      item.execute(manager)
    }
  }

  private companion object {
    private const val MAX_REDISPATCH = 10
  }
}

public class RetryableMountingLayerException @JvmOverloads constructor(message: String, public val retries: Int = 0) :
    RuntimeException(message)

public class SurfaceMountingManager(public val surfaceId: Int, private val factory: (String) -> View) : MountingManager {
  private val views = HashMap<Int, ViewState>()
  private val children = HashMap<Int, MutableList<Int>>()
  @Volatile private var stopped = false

  private class ViewState(val tag: Int, val view: View, val component: String) {
    var currentProps: PropertyMap? = null
    var isRoot = false

    override fun toString(): String = "ViewState [$tag] - component: $component, root: $isRoot, props: $currentProps"
  }

  public fun stop() {
    stopped = true
    views.clear()
    children.clear()
  }

  override fun isSurfaceStopped(surfaceId: Int): Boolean = stopped || surfaceId != this.surfaceId

  override fun createView(surfaceId: Int, component: String, tag: Int, props: PropertyMap?) {
    if (views.containsKey(tag)) return
    views[tag] = ViewState(tag, factory(component), component).apply { currentProps = props }
  }

  override fun addViewAt(surfaceId: Int, parentTag: Int, tag: Int, index: Int) {
    val parent = views[parentTag] ?: throw RetryableMountingLayerException("Unable to find parent $parentTag for $tag")
    val list = children.getOrPut(parent.tag) { mutableListOf() }
    if (index > list.size) {
      throw IllegalStateException("Cannot insert $tag at $index into $parentTag of ${list.size} children: ${list.joinToString()}")
    }
    list.add(index, tag)
  }

  override fun removeView(surfaceId: Int, parentTag: Int, tag: Int) {
    children[parentTag]?.remove(tag) ?: return
    views.remove(tag)?.let { removed -> children.remove(removed.tag)?.forEach { child -> removeView(surfaceId, tag, child) } }
  }

  override fun updateProps(surfaceId: Int, tag: Int, props: PropertyMap) {
    val state = views[tag] ?: throw RetryableMountingLayerException("Unable to find view state for tag $tag", retries = 1)
    state.currentProps = props
    props.forEach { (name, value) ->
      when (name) {
        ViewProps.Z_INDEX -> state.view.z = (value as? Number)?.toFloat() ?: 0f
        ViewProps.DISPLAY -> state.view.visibility = if (value == "none") View.GONE else View.VISIBLE
        else -> Unit
      }
    }
  }

  public fun childrenOf(tag: Int): List<Int> = children[tag].orEmpty()
}

public fun interface InteropEventListener {
  public fun onEvent(surfaceId: Int, tag: Int, name: String, payload: PropertyMap?)
}

public class InteropEventEmitter {
  private val listeners = mutableListOf<InteropEventListener>()
  private var pendingEvents: MutableList<Triple<Int, String, PropertyMap?>>? = mutableListOf()

  public fun register(listener: InteropEventListener) {
    listeners += listener
    pendingEvents?.forEach { (tag, name, payload) -> listener.onEvent(-1, tag, name, payload) }
    pendingEvents = null
  }

  public fun receiveEvent(targetTag: Int, eventName: String, event: PropertyMap?) {
    val queued = pendingEvents
    if (queued != null) {
      queued += Triple(targetTag, eventName, event)
      return
    }
    for (listener in listeners) listener.onEvent(-1, targetTag, eventName, event)
  }
}

@PublishedApi
internal inline fun <T> traced(section: String, block: () -> T): T {
  Trace.beginSection(section)
  try {
    return block()
  } finally {
    Trace.endSection()
  }
}

public inline fun <T> MountingManager.batch(crossinline body: MountingManager.() -> T): T = traced("batch") { body() }

@ExperimentalApi
public class LayoutAnimationConfig(
    public val duration: Int,
    public val create: AnimationSpec? = null,
    public val update: AnimationSpec? = null,
    public val delete: AnimationSpec? = null,
) {
  public data class AnimationSpec(val type: Type, val property: String, val springDamping: Float = 0f, val delay: Int = 0) {
    public enum class Type {
      SPRING,
      LINEAR,
      EASE_IN_EASE_OUT,
      EASE_IN,
      EASE_OUT,
      KEYBOARD;

      public companion object {
        @JvmStatic
        public fun fromString(name: String): Type =
            when (name.lowercase()) {
              "spring" -> SPRING
              "linear" -> LINEAR
              "easeineaseout" -> EASE_IN_EASE_OUT
              "easein" -> EASE_IN
              "easeout" -> EASE_OUT
              "keyboard" -> KEYBOARD
              else -> throw IllegalArgumentException("Unsupported interpolation type : $name")
            }
      }
    }
  }

  public val isValid: Boolean
    get() = duration > 0 && (create != null || update != null || delete != null)

  public companion object {
    @JvmStatic
    public fun parse(props: PropertyMap): LayoutAnimationConfig? {
      val duration = props.getInt("duration", 0)
      fun spec(key: String): AnimationSpec? =
          props.getString("$key.type")?.let { type ->
            AnimationSpec(
                type = AnimationSpec.Type.fromString(type),
                property = props.getString("$key.property") ?: "opacity",
                springDamping = props.getFloat("$key.springDamping", 0f),
                delay = props.getInt("$key.delay", 0),
            )
          }
      return LayoutAnimationConfig(duration, spec("create"), spec("update"), spec("delete")).takeIf { it.isValid }
    }
  }
}
