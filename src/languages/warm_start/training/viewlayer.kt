// Training sample for the prediction caches: a view layer with property
// setters, layout measurement, touch handling and text spans, written for
// this purpose.
package org.example.viewlayer

import android.content.Context
import android.graphics.Canvas
import android.graphics.Paint
import android.graphics.Rect
import android.graphics.RectF
import android.text.Spannable
import android.text.SpannableStringBuilder
import android.text.style.ForegroundColorSpan
import android.util.AttributeSet
import android.view.MotionEvent
import android.view.View
import android.view.ViewGroup
import android.view.accessibility.AccessibilityNodeInfo
import kotlin.math.abs
import kotlin.math.ceil
import kotlin.math.max
import kotlin.math.min
import kotlin.math.roundToInt

@Target(AnnotationTarget.FUNCTION)
@Retention(AnnotationRetention.RUNTIME)
annotation class Prop(
    val name: String,
    val defaultBoolean: Boolean = false,
    val defaultInt: Int = 0,
    val defaultFloat: Float = 0f,
    val defaultDouble: Double = 0.0,
    val customType: String = "__default_type__",
)

@Target(AnnotationTarget.FUNCTION)
@Retention(AnnotationRetention.RUNTIME)
annotation class PropGroup(val names: Array<String>, val defaultFloat: Float = Float.NaN, val customType: String = "")

enum class Overflow {
  VISIBLE,
  HIDDEN,
  SCROLL;

  companion object {
    @JvmStatic
    fun fromString(value: String?): Overflow =
        when (value?.lowercase()) {
          null, "visible" -> VISIBLE
          "hidden" -> HIDDEN
          "scroll" -> SCROLL
          else -> throw IllegalArgumentException("Unknown overflow value: $value")
        }
  }
}

enum class PointerEvents(private val blocksSelf: Boolean, private val blocksChildren: Boolean) {
  NONE(true, true),
  BOX_NONE(true, false),
  BOX_ONLY(false, true),
  AUTO(false, false);

  fun canBeTouchTarget(): Boolean = !blocksSelf

  fun canChildrenBeTouchTarget(): Boolean = !blocksChildren
}

class Spacing(private val defaultValue: Float = 0f) {
  private val values = FloatArray(ALL + 1) { Float.NaN }
  private var setFlags = 0

  operator fun set(edge: Int, value: Float) {
    values[edge] = value
    setFlags = if (value.isNaN()) setFlags and (1 shl edge).inv() else setFlags or (1 shl edge)
  }

  operator fun get(edge: Int): Float {
    val fallback = if (edge == START || edge == END) Float.NaN else defaultValue
    if (setFlags == 0) return fallback
    if (setFlags and (1 shl edge) != 0) return values[edge]
    val axis = if (edge == TOP || edge == BOTTOM) VERTICAL else HORIZONTAL
    return when {
      setFlags and (1 shl axis) != 0 -> values[axis]
      setFlags and (1 shl ALL) != 0 -> values[ALL]
      else -> fallback
    }
  }

  fun reset() {
    values.fill(Float.NaN)
    setFlags = 0
  }

  companion object {
    const val LEFT = 0
    const val TOP = 1
    const val RIGHT = 2
    const val BOTTOM = 3
    const val START = 4
    const val END = 5
    const val HORIZONTAL = 6
    const val VERTICAL = 7
    const val ALL = 8
  }
}

open class ExampleViewGroup @JvmOverloads constructor(context: Context, attrs: AttributeSet? = null, defStyle: Int = 0) :
    ViewGroup(context, attrs, defStyle) {
  var overflow: Overflow = Overflow.VISIBLE
    set(value) {
      field = value
      clipChildren = value != Overflow.VISIBLE
      invalidate()
    }

  var pointerEvents = PointerEvents.AUTO
  var hitSlop: Rect? = null
  private val borderPaint = Paint(Paint.ANTI_ALIAS_FLAG).apply { style = Paint.Style.STROKE }
  private var borderRadii: FloatArray? = null
  private val drawRect = RectF()
  private var downX = 0f
  private var downY = 0f

  var borderWidth: Float
    get() = borderPaint.strokeWidth
    set(value) {
      borderPaint.strokeWidth = value.takeUnless { it.isNaN() } ?: 0f
      invalidate()
    }

  fun setBorderRadius(index: Int, radius: Float) {
    val radii = borderRadii ?: FloatArray(4) { Float.NaN }.also { borderRadii = it }
    if (radii[index] == radius) return
    radii[index] = radius
    invalidate()
  }

  override fun onLayout(changed: Boolean, l: Int, t: Int, r: Int, b: Int) {
    // Children are positioned by the layout pass, not here.
  }

  override fun dispatchDraw(canvas: Canvas) {
    if (overflow != Overflow.VISIBLE) {
      canvas.save()
      canvas.clipRect(0, 0, width, height)
      super.dispatchDraw(canvas)
      canvas.restore()
    } else {
      super.dispatchDraw(canvas)
    }
    if (borderPaint.strokeWidth > 0f) {
      val inset = borderPaint.strokeWidth / 2
      drawRect.set(inset, inset, width - inset, height - inset)
      val radius = borderRadii?.filterNot { it.isNaN() }?.maxOrNull() ?: 0f
      canvas.drawRoundRect(drawRect, radius, radius, borderPaint)
    }
  }

  override fun onTouchEvent(event: MotionEvent): Boolean {
    if (!pointerEvents.canBeTouchTarget()) return false
    when (event.actionMasked) {
      MotionEvent.ACTION_DOWN -> {
        downX = event.x
        downY = event.y
        return true
      }
      MotionEvent.ACTION_UP -> {
        val moved = abs(event.x - downX) > TOUCH_SLOP || abs(event.y - downY) > TOUCH_SLOP
        if (!moved) performClick()
        return !moved
      }
      MotionEvent.ACTION_CANCEL -> return false
    }
    return super.onTouchEvent(event)
  }

  override fun performClick(): Boolean = super.performClick()

  override fun onInitializeAccessibilityNodeInfo(info: AccessibilityNodeInfo) {
    super.onInitializeAccessibilityNodeInfo(info)
    info.className = if (isClickable) "android.widget.Button" else ViewGroup::class.java.name
  }

  private companion object {
    const val TOUCH_SLOP = 8f
  }
}

abstract class BaseViewManager<T : View> {
  abstract val name: String

  abstract fun createView(context: Context): T

  @Prop(name = "opacity", defaultFloat = 1f)
  open fun setOpacity(view: T, opacity: Float) {
    view.alpha = opacity
  }

  @Prop(name = "testID")
  open fun setTestId(view: T, testId: String?) {
    view.setTag(TEST_ID_KEY, testId)
    view.contentDescription = view.contentDescription ?: testId
  }

  @Prop(name = "accessible", defaultBoolean = false)
  open fun setAccessible(view: T, accessible: Boolean) {
    view.isFocusable = accessible
    view.importantForAccessibility = if (accessible) View.IMPORTANT_FOR_ACCESSIBILITY_YES else View.IMPORTANT_FOR_ACCESSIBILITY_AUTO
  }

  @Prop(name = "transform")
  open fun setTransform(view: T, matrix: List<Double>?) {
    if (matrix == null || matrix.size != 16) {
      view.translationX = 0f
      view.translationY = 0f
      view.scaleX = 1f
      view.scaleY = 1f
      return
    }
    view.translationX = matrix[12].toFloat()
    view.translationY = matrix[13].toFloat()
    view.scaleX = matrix[0].toFloat()
    view.scaleY = matrix[5].toFloat()
  }

  companion object {
    val TEST_ID_KEY = View.generateViewId()
  }
}

class ExampleViewManager : BaseViewManager<ExampleViewGroup>() {
  override val name = "ExampleView"

  override fun createView(context: Context) = ExampleViewGroup(context)

  @Prop(name = "overflow")
  fun setOverflow(view: ExampleViewGroup, overflow: String?) {
    view.overflow = Overflow.fromString(overflow)
  }

  @Prop(name = "pointerEvents")
  fun setPointerEvents(view: ExampleViewGroup, value: String?) {
    view.pointerEvents =
        value?.replace('-', '_')?.uppercase()?.let { runCatching { PointerEvents.valueOf(it) }.getOrNull() } ?: PointerEvents.AUTO
  }

  @PropGroup(names = ["borderRadius", "borderTopLeftRadius", "borderTopRightRadius", "borderBottomRightRadius", "borderBottomLeftRadius"])
  fun setBorderRadius(view: ExampleViewGroup, index: Int, radius: Float) {
    if (index == 0) {
      for (i in 0 until 4) view.setBorderRadius(i, radius)
    } else {
      view.setBorderRadius(index - 1, radius)
    }
  }

  @Prop(name = "borderWidth", defaultFloat = Float.NaN)
  fun setBorderWidth(view: ExampleViewGroup, width: Float) {
    view.borderWidth = width
  }

  @Prop(name = "hitSlop")
  fun setHitSlop(view: ExampleViewGroup, slop: Map<String, Double>?) {
    view.hitSlop =
        slop?.let {
          Rect(
              it["left"]?.roundToInt() ?: 0,
              it["top"]?.roundToInt() ?: 0,
              it["right"]?.roundToInt() ?: 0,
              it["bottom"]?.roundToInt() ?: 0,
          )
        }
  }
}

data class MeasureSpec(val width: Float, val widthMode: Mode, val height: Float, val heightMode: Mode) {
  enum class Mode {
    UNDEFINED,
    EXACTLY,
    AT_MOST
  }

  fun constrain(w: Float, h: Float): Pair<Float, Float> {
    fun one(size: Float, limit: Float, mode: Mode) =
        when (mode) {
          Mode.UNDEFINED -> size
          Mode.EXACTLY -> limit
          Mode.AT_MOST -> min(size, limit)
        }
    return one(w, width, widthMode) to one(h, height, heightMode)
  }
}

class TextShadowNode(private val measurer: (CharSequence, Float) -> Pair<Float, Int>) {
  private val fragments = mutableListOf<Fragment>()
  var numberOfLines: Int = Int.MAX_VALUE
  var lineHeight: Float = Float.NaN
  var padding = Spacing()

  data class Fragment(val text: String, val color: Int? = null, val bold: Boolean = false)

  fun append(text: String, color: Int? = null, bold: Boolean = false) = apply { fragments += Fragment(text, color, bold) }

  fun spanned(): Spannable {
    val builder = SpannableStringBuilder()
    for ((text, color, _) in fragments) {
      val start = builder.length
      builder.append(text)
      color?.let { builder.setSpan(ForegroundColorSpan(it), start, builder.length, Spannable.SPAN_EXCLUSIVE_EXCLUSIVE) }
    }
    return builder
  }

  fun measure(spec: MeasureSpec): Pair<Float, Float> {
    val horizontal = padding[Spacing.LEFT] + padding[Spacing.RIGHT]
    val vertical = padding[Spacing.TOP] + padding[Spacing.BOTTOM]
    val available = if (spec.widthMode == MeasureSpec.Mode.UNDEFINED) Float.MAX_VALUE else max(0f, spec.width - horizontal)
    val (textWidth, lines) = measurer(spanned(), available)
    val shownLines = min(lines, numberOfLines)
    val height = if (lineHeight.isNaN()) shownLines * DEFAULT_LINE_HEIGHT else shownLines * lineHeight
    return spec.constrain(ceil(textWidth + horizontal), ceil(height + vertical))
  }

  companion object {
    private const val DEFAULT_LINE_HEIGHT = 17.5f
  }
}

fun View.descendants(): Sequence<View> = sequence {
  val stack = ArrayDeque<View>()
  stack.addLast(this@descendants)
  while (stack.isNotEmpty()) {
    val view = stack.removeLast()
    yield(view)
    if (view is ViewGroup) {
      for (i in view.childCount - 1 downTo 0) stack.addLast(view.getChildAt(i))
    }
  }
}

inline fun <reified V : View> View.firstDescendantOfType(): V? = descendants().filterIsInstance<V>().firstOrNull()

fun ViewGroup.forEachChild(action: (index: Int, child: View) -> Unit) {
  for (index in 0 until childCount) action(index, getChildAt(index))
}

val View.isLaidOutAndVisible: Boolean
  get() = isLaidOut && visibility == View.VISIBLE && alpha > 0f && width > 0 && height > 0
